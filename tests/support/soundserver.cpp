/*
 * Reads volumes and mutes back from the sound server by running pactl and parsing what it prints.
 * Streams come from its JSON listing, sinks from its plain text, and both end up as the same
 * Channels. ourStreamReads() polls the stream reading until it matches, since a change may take a
 * moment to reach the server.
 */
#include "tests/support/soundserver.h"

#include "tests/support/testsupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>

namespace listra::test {

namespace {

constexpr int normLevel = 65536; // PA_VOLUME_NORM

} // namespace

// A failure is recorded without stopping the test, so callers still get the output and must cope
// with an empty one; ourSinkInput() then finds no stream.
QString pactl(const QStringList &arguments)
{
    const ProgramRun run = runProgram(QStringLiteral("pactl"), arguments, 10000);
    EXPECT_EQ(run.exitCode, 0) << arguments.join(' ').toStdString() << ": " << run.err.toStdString();
    return QString::fromUtf8(run.out);
}

std::optional<SinkInput> ourSinkInput()
{
    const QJsonArray inputs =
        QJsonDocument::fromJson(pactl({"-f", "json", "list", "sink-inputs"}).toUtf8()).array();
    for (const QJsonValue &value : inputs) {
        const QJsonObject input = value.toObject();
        if (input["properties"].toObject()["application.process.id"].toString() != QString::number(::getpid()))
            continue;
        SinkInput found;
        found.index = input["index"].toInt();
        found.channels.muted = input["mute"].toBool();
        const QJsonObject volume = input["volume"].toObject();
        // A channel the stream does not have is read as 0, so there are two levels in any case.
        for (const QString &channel : {QStringLiteral("front-left"), QStringLiteral("front-right")})
            found.channels.levels.append(volume[channel].toObject()["value"].toInt());
        return found;
    }
    return std::nullopt;
}

Channels sinkChannels(const QString &sink)
{
    Channels read;
    // Takes the raw number between a colon and a slash, so "front-left: 32768 / 50%" gives 32768
    // and the percentage is passed over.
    static const QRegularExpression level(QStringLiteral(":\\s*(\\d+)\\s*/"));
    for (auto match = level.globalMatch(pactl({"get-sink-volume", sink})); match.hasNext();)
        read.levels.append(match.next().captured(1).toInt());
    read.muted = pactl({"get-sink-mute", sink}).contains(QStringLiteral("yes"));
    return read;
}

bool ourStreamReads(double loudest, double proportion, bool muted)
{
    return waitUntil([&] {
        const std::optional<SinkInput> input = ourSinkInput();
        if (!input || input->channels.muted != muted || input->channels.levels.size() != 2)
            return false;
        const int high = std::max(input->channels.levels[0], input->channels.levels[1]);
        const int low = std::min(input->channels.levels[0], input->channels.levels[1]);
        // For 0.5 and 0.25 the levels must be about 32768 and 8192, on either side. The check for
        // high > 0 comes first to keep the division valid, so a stream at zero never matches.
        return high > 0 && std::abs(high - std::lround(loudest * normLevel)) <= 1
               && std::abs(double(low) / high - proportion) < 1e-3;
    });
}

} // namespace listra::test
