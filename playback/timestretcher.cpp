#include "playback/timestretcher.h"

#include <SoundTouch.h>

#include <algorithm>
#include <cstring>

namespace listra {

TimeStretcher::TimeStretcher(int sampleRate, int channels)
    : _channels(channels), _sampleRate(sampleRate), _soundTouch(std::make_unique<soundtouch::SoundTouch>())
{
    _soundTouch->setSampleRate(static_cast<unsigned>(sampleRate));
    _soundTouch->setChannels(static_cast<unsigned>(channels));
    // The quick overlap search costs a fraction of the full one and is not audible on speech
    // and music at these rates.
    _soundTouch->setSetting(SETTING_USE_QUICKSEEK, 1);
    // Only the tempo changes: the rate transposer that SoundTouch runs the sound through all the
    // same stays at exactly 1, where its anti-alias filter takes a third of the work and only
    // dulls the highest frequencies.
    _soundTouch->setSetting(SETTING_USE_AA_FILTER, 0);
}

TimeStretcher::~TimeStretcher() = default;

void TimeStretcher::reset(std::int64_t sourceFrame)
{
    _soundTouch->clear();
    _fifo.clear();
    _fifoRead = 0;
    _fed = sourceFrame;
    _stretching = _rate != 1.0f;
    _soundTouch->setTempo(_rate);
}

void TimeStretcher::setRate(float rate)
{
    if (rate == _rate)
        return;
    _rate = rate;
    _soundTouch->setTempo(rate);
    if (!_stretching && rate != 1.0f)
        beginStretching();
}

void TimeStretcher::beginStretching()
{
    // What was waiting to pass through goes into the stretcher first, so the sound continues
    // from exactly the same sample.
    _stretching = true;
    const std::size_t pending = _fifo.size() - _fifoRead;
    if (pending > 0)
        _soundTouch->putSamples(_fifo.data() + _fifoRead, static_cast<unsigned>(pending / static_cast<std::size_t>(_channels)));
    _fifo.clear();
    _fifoRead = 0;
}

void TimeStretcher::put(const float *frames, int count)
{
    if (count <= 0)
        return;
    _fed += count;
    if (_stretching) {
        _soundTouch->putSamples(frames, static_cast<unsigned>(count));
        return;
    }
    if (_fifoRead > 0 && _fifoRead * 2 > _fifo.size()) {
        _fifo.erase(_fifo.begin(), _fifo.begin() + static_cast<std::ptrdiff_t>(_fifoRead));
        _fifoRead = 0;
    }
    _fifo.insert(_fifo.end(), frames, frames + static_cast<std::size_t>(count) * static_cast<std::size_t>(_channels));
}

void TimeStretcher::flush()
{
    if (_stretching)
        _soundTouch->flush();
}

int TimeStretcher::available() const
{
    if (_stretching)
        return static_cast<int>(_soundTouch->numSamples());
    return static_cast<int>((_fifo.size() - _fifoRead) / static_cast<std::size_t>(_channels));
}

int TimeStretcher::receive(float *out, int maxFrames)
{
    if (maxFrames <= 0)
        return 0;
    if (_stretching)
        return static_cast<int>(_soundTouch->receiveSamples(out, static_cast<unsigned>(maxFrames)));
    const int n = std::min(maxFrames, available());
    const std::size_t samples = static_cast<std::size_t>(n) * static_cast<std::size_t>(_channels);
    std::memcpy(out, _fifo.data() + _fifoRead, samples * sizeof(float));
    _fifoRead += samples;
    if (_fifoRead == _fifo.size()) {
        _fifo.clear();
        _fifoRead = 0;
    }
    return n;
}

double TimeStretcher::sourceFrameOfNextOutput() const
{
    if (!_stretching)
        return static_cast<double>(_fed - available());
    // SoundTouch has no latency query: what it still holds, input and output alike, is behind.
    const double held = static_cast<double>(_soundTouch->numUnprocessedSamples())
        + static_cast<double>(_soundTouch->numSamples()) * _rate;
    return std::max(0.0, static_cast<double>(_fed) - held);
}

} // namespace listra
