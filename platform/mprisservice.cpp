/*
 * Puts the player on the session bus as an MPRIS 2 object that media controls can read and steer.
 * Three adaptors share one BusObject: reads are answered from MprisTarget, while transport calls
 * and property writes act on the target and then call MprisService::refresh(). That compares the
 * target's state with the copy announced last and sends the differences as one PropertiesChanged.
 * Until publish() has taken a bus name, _busName is empty and nothing is announced.
 */
#include "platform/mprisservice.h"

#include "platform/busobject.h"
#include "platform/buspathlimit.h"

#include <QCoreApplication>
#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QMetaProperty>
#include <QStringList>
#include <QVariantMap>

#include <cmath>
#include <optional>

namespace listra {

namespace {

const QString baseName = QStringLiteral("org.mpris.MediaPlayer2.listra");
const QString playerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QString noTrack = QStringLiteral("/org/mpris/MediaPlayer2/TrackList/NoTrack");

// MPRIS counts time in whole microseconds where the target counts in seconds: 1.5 becomes 1500000.
// NaN and infinity give 0, because rounding them to an integer has no defined result.
qlonglong microseconds(double seconds)
{
    return std::isfinite(seconds) ? std::llround(seconds * 1e6) : 0;
}

// Serves both reads of Metadata and the announcement in refresh(), so the two have the same form.
// For a current track, unknown values are left out rather than sent empty; only the title goes in
// even when empty.
QVariantMap metadataOf(const MprisState &state)
{
    QVariantMap metadata;
    // The track id has to travel as an object path, not as a plain string. With no current entry,
    // the path MPRIS reserves for that case takes its place, and it is then the only key sent.
    metadata.insert(QStringLiteral("mpris:trackid"),
                    QVariant::fromValue(QDBusObjectPath(state.trackId.isEmpty() ? noTrack : state.trackId)));
    if (state.trackId.isEmpty())
        return metadata;
    if (state.lengthSeconds)
        metadata.insert(QStringLiteral("mpris:length"), microseconds(*state.lengthSeconds));
    metadata.insert(QStringLiteral("xesam:title"), state.title);
    // xesam:artist is a list of strings in MPRIS metadata, so the single artist is wrapped in a
    // list of one.
    if (!state.artist.isEmpty())
        metadata.insert(QStringLiteral("xesam:artist"), QStringList{state.artist});
    if (!state.album.isEmpty())
        metadata.insert(QStringLiteral("xesam:album"), state.album);
    if (state.trackNumber)
        metadata.insert(QStringLiteral("xesam:trackNumber"), *state.trackNumber);
    if (state.artUrl.isValid())
        metadata.insert(QStringLiteral("mpris:artUrl"), state.artUrl.toString(QUrl::FullyEncoded));
    if (state.url.isValid())
        metadata.insert(QStringLiteral("xesam:url"), state.url.toString(QUrl::FullyEncoded));
    return metadata;
}

} // namespace

// org.mpris.MediaPlayer2: the application itself.
class MprisRootAdaptor final : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
    Q_PROPERTY(bool CanQuit READ canQuit)
    Q_PROPERTY(bool CanRaise READ canRaise)
    Q_PROPERTY(bool HasTrackList READ hasTrackList)
    Q_PROPERTY(QString Identity READ identity)
    Q_PROPERTY(QString DesktopEntry READ desktopEntry)
    Q_PROPERTY(QStringList SupportedUriSchemes READ supportedUriSchemes)
    Q_PROPERTY(QStringList SupportedMimeTypes READ supportedMimeTypes)
public:
    MprisRootAdaptor(MprisTarget &target, QObject *parent) : QDBusAbstractAdaptor(parent), _target(target) {}

    bool canQuit() const { return true; }
    bool canRaise() const { return true; }
    bool hasTrackList() const { return false; }
    QString identity() const { return QStringLiteral("Listra"); }
    QString desktopEntry() const { return QStringLiteral("org.listra.Listra"); }
    QStringList supportedUriSchemes() const { return {QStringLiteral("file")}; }
    QStringList supportedMimeTypes() const { return _target.supportedMimeTypes(); }

public slots:
    void Raise() { _target.raise(); }
    void Quit() { _target.quit(); }

private:
    MprisTarget &_target;
};

// org.mpris.MediaPlayer2.Player: the transport.
class MprisPlayerAdaptor final : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    Q_PROPERTY(QString PlaybackStatus READ playbackStatus)
    Q_PROPERTY(double Rate READ rate WRITE setRate)
    Q_PROPERTY(QVariantMap Metadata READ metadata)
    Q_PROPERTY(double Volume READ volume WRITE setVolume)
    Q_PROPERTY(qlonglong Position READ position)
    Q_PROPERTY(double MinimumRate READ minimumRate)
    Q_PROPERTY(double MaximumRate READ maximumRate)
    Q_PROPERTY(bool CanGoNext READ canGoNext)
    Q_PROPERTY(bool CanGoPrevious READ canGoPrevious)
    Q_PROPERTY(bool CanPlay READ canPlay)
    Q_PROPERTY(bool CanPause READ canPause)
    Q_PROPERTY(bool CanSeek READ canSeek)
    Q_PROPERTY(bool CanControl READ canControl)
public:
    MprisPlayerAdaptor(MprisTarget &target, MprisService &service, BusObject &object)
        : QDBusAbstractAdaptor(&object), _target(target), _service(service), _object(object)
    {
    }

    QString playbackStatus() const { return _target.state().playbackStatus; }
    double rate() const { return _target.state().rate; }
    // Calls from the bus arrive through MprisPropertiesAdaptor::Set, which has checked that the
    // value is a number. The refresh announces the rate the target then reports, which need not be
    // the one asked for.
    void setRate(double rate)
    {
        _target.setRate(rate);
        _service.refresh();
    }
    QVariantMap metadata() const { return metadataOf(_target.state()); }
    double volume() const { return _target.state().volume; }
    void setVolume(double volume)
    {
        _target.setVolume(volume);
        _service.refresh();
    }
    // Read afresh from the target on each call. MprisState holds no position, so ordinary playback
    // never makes refresh() see a difference.
    qlonglong position() const { return microseconds(_target.positionSeconds()); }
    double minimumRate() const { return _target.state().minimumRate; }
    double maximumRate() const { return _target.state().maximumRate; }
    bool canGoNext() const { return _target.state().canGoNext; }
    bool canGoPrevious() const { return _target.state().canGoPrevious; }
    bool canPlay() const { return _target.state().canPlay; }
    bool canPause() const { return _target.state().canPause; }
    bool canSeek() const { return _target.state().canSeek; }
    bool canControl() const { return true; }

public slots:
    void Next() { run([this] { _target.next(); }); }
    void Previous() { run([this] { _target.previous(); }); }
    void Pause() { run([this] { _target.pause(); }); }
    void PlayPause() { run([this] { _target.playPause(); }); }
    void Stop() { run([this] { _target.stop(); }); }
    void Play() { run([this] { _target.play(); }); }
    // The offset is signed: -5000000 microseconds becomes a seekBy of -5.0 seconds.
    void Seek(qlonglong offset) { run([this, offset] { _target.seekBy(double(offset) / 1e6); }); }
    // The track id goes along so that the target can ignore a request meant for a track that is no
    // longer current.
    void SetPosition(const QDBusObjectPath &trackId, qlonglong position)
    {
        run([this, trackId, position] { _target.setPosition(trackId.path(), double(position) / 1e6); });
    }
    void OpenUri(const QString &uri)
    {
        // busUriRefusal gives the reason for a refusal, or an empty string when the URI may pass.
        // A refused URI ends in an InvalidArgs reply and never reaches the target.
        if (const QString refusal = busUriRefusal(uri); !refusal.isEmpty()) {
            _object.sendErrorReply(QDBusError::InvalidArgs, refusal);
            return;
        }
        run([this, uri] { _target.openUri(QUrl(uri)); });
    }

signals:
    void Seeked(qlonglong position);

private:
    // The command runs first and the comparison after it, so a change the command makes at once is
    // announced before the slot returns. A change that comes later waits for the next refresh().
    template <typename Call>
    void run(Call call)
    {
        call();
        _service.refresh();
    }

    MprisTarget &_target;
    MprisService &_service;
    BusObject &_object;
};

// org.freedesktop.DBus.Properties, in place of QtDBus's own: that one answers a value of the
// wrong type with InternalError (or quietly converts a string "1.5"), where MPRIS callers expect
// InvalidArgs. The properties themselves are those of the two adaptors above.
class MprisPropertiesAdaptor final : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.DBus.Properties")
    // QtDBus describes the interface already; a second description would list it twice.
    Q_CLASSINFO("D-Bus Introspection", "")
public:
    explicit MprisPropertiesAdaptor(BusObject &object) : QDBusAbstractAdaptor(&object), _object(object) {}

public slots:
    QDBusVariant Get(const QString &interface, const QString &name)
    {
        const std::optional<QMetaProperty> property = find(interface, name);
        if (!property)
            return {};
        return QDBusVariant(property->read(_adaptor));
    }

    QVariantMap GetAll(const QString &interface)
    {
        QVariantMap all;
        QObject *adaptor = adaptorOf(interface);
        if (!adaptor) {
            _object.sendErrorReply(QDBusError::UnknownInterface, QStringLiteral("No interface %1 here").arg(interface));
            return all;
        }
        const QMetaObject *meta = adaptor->metaObject();
        // Starting at propertyOffset() leaves out objectName, which every QObject inherits and
        // which is no MPRIS property.
        for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i)
            all.insert(QString::fromLatin1(meta->property(i).name()), meta->property(i).read(adaptor));
        return all;
    }

    // Checks interface, property, writability and type in that order and answers with the first
    // that fails: a string given for Position is refused as read-only, not as a wrong type.
    void Set(const QString &interface, const QString &name, const QDBusVariant &value)
    {
        const std::optional<QMetaProperty> property = find(interface, name);
        if (!property)
            return;
        if (!property->isWritable()) {
            _object.sendErrorReply(QDBusError::PropertyReadOnly, QStringLiteral("%1 cannot be set").arg(name));
            return;
        }
        // Only numbers are numbers: not "1.5", not true.
        const QVariant given = value.variant();
        const bool isNumber = given.typeId() == QMetaType::Double || given.typeId() == QMetaType::Int
                              || given.typeId() == QMetaType::UInt || given.typeId() == QMetaType::LongLong
                              || given.typeId() == QMetaType::ULongLong || given.typeId() == QMetaType::Short
                              || given.typeId() == QMetaType::UShort || given.typeId() == QMetaType::UChar;
        if (property->metaType() != QMetaType::fromType<double>() || !isNumber) {
            _object.sendErrorReply(QDBusError::InvalidArgs,
                                    QStringLiteral("%1 takes a number (type d), not type %2")
                                        .arg(name, QString::fromLatin1(QDBusMetaType::typeToSignature(given.metaType()))));
            return;
        }
        property->write(_adaptor, given.toDouble());
    }

private:
    // The adaptor of interface; with no interface named (as callers may), the first that has
    // a property called name.
    QObject *adaptorOf(const QString &interface, const QString &name = {}) const
    {
        for (QObject *child : _object.children()) {
            auto *adaptor = qobject_cast<QDBusAbstractAdaptor *>(child);
            if (!adaptor || adaptor == this)
                continue;
            const QMetaObject *meta = adaptor->metaObject();
            const int info = meta->indexOfClassInfo("D-Bus Interface");
            // indexOfProperty also looks through base classes and gives -1 for a missing name; the
            // comparison with propertyOffset() rejects both that and the inherited objectName.
            // With an empty interface, Volume finds the player adaptor and Identity the root one.
            if (interface.isEmpty() ? meta->indexOfProperty(name.toLatin1().constData()) >= meta->propertyOffset()
                                    : info >= 0 && interface == QLatin1String(meta->classInfo(info).value()))
                return adaptor;
        }
        return nullptr;
    }

    // The property, with _adaptor set to its holder; an error reply when there is none.
    std::optional<QMetaProperty> find(const QString &interface, const QString &name)
    {
        _adaptor = adaptorOf(interface, name);
        if (!_adaptor && interface.isEmpty()) {
            _object.sendErrorReply(QDBusError::UnknownProperty, QStringLiteral("No property %1 here").arg(name));
            return std::nullopt;
        }
        if (!_adaptor) {
            _object.sendErrorReply(QDBusError::UnknownInterface, QStringLiteral("No interface %1 here").arg(interface));
            return std::nullopt;
        }
        const QMetaObject *meta = _adaptor->metaObject();
        const int index = meta->indexOfProperty(name.toLatin1().constData());
        // Also catches a property asked of the wrong interface, such as Volume of
        // org.mpris.MediaPlayer2.
        if (index < meta->propertyOffset()) {
            _object.sendErrorReply(QDBusError::UnknownProperty, QStringLiteral("No property %1 in %2").arg(name, interface));
            return std::nullopt;
        }
        return meta->property(index);
    }

    BusObject &_object;
    // Set by find() and used straight after by Get and Set; null when the last search found no
    // adaptor.
    QObject *_adaptor = nullptr;
};

// The initialiser of _player dereferences _busObject, so _busObject has to stay declared before it
// in the class. The adaptors are children of the bus object, which deletes them; only the player
// adaptor is kept by pointer, for its Seeked signal.
MprisService::MprisService(MprisTarget &target, QObject *parent)
    : QObject(parent), _target(target), _busObject(new BusObject(this)),
      _player(new MprisPlayerAdaptor(target, *this, *_busObject))
{
    new MprisRootAdaptor(target, _busObject);
    new MprisPropertiesAdaptor(*_busObject);
}

// An empty name means publish() was not called or undid its own registration, so there is nothing
// to give back. The name goes before the object, so that nobody finds the name with no object
// behind it.
MprisService::~MprisService()
{
    if (_busName.isEmpty())
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    bus.unregisterService(_busName);
    bus.unregisterObject(QString::fromLatin1(objectPath));
}

bool MprisService::publish()
{
    if (!_busName.isEmpty())
        return true;
    QDBusConnection bus = QDBusConnection::sessionBus();
    // The object is registered before the name is taken: controls that see the name appear may ask
    // at once and must find the object there. ExportAdaptors exports the adaptors only, not the
    // slots and properties of BusObject itself.
    if (!bus.isConnected() || !bus.registerObject(QString::fromLatin1(objectPath), _busObject, QDBusConnection::ExportAdaptors))
        return false;
    for (const QString &name :
         {baseName, baseName + QStringLiteral(".instance") + QString::number(QCoreApplication::applicationPid())}) {
        // DontQueueService makes a taken name fail at once instead of waiting for its holder to
        // leave. The loop then tries the second name, which for process 4242 ends in
        // .instance4242.
        if (bus.interface()->registerService(name, QDBusConnectionInterface::DontQueueService).value()
            == QDBusConnectionInterface::ServiceRegistered) {
            _busName = name;
            break;
        }
    }
    // Without a name the object is withdrawn again, so that a later publish() can register the
    // same path.
    if (_busName.isEmpty()) {
        bus.unregisterObject(QString::fromLatin1(objectPath));
        return false;
    }
    // Controls can read the properties themselves once the name appears, so the present state
    // counts as announced and the first refresh() sends only what changed after it.
    _announced = _target.state();
    return true;
}

void MprisService::refresh()
{
    if (_busName.isEmpty())
        return;
    const MprisState now = _target.state();
    if (now == _announced)
        return;
    QVariantMap changed;
    const auto changedField = [&](const QString &property, auto field, const QVariant &value) {
        if (now.*field != _announced.*field)
            changed.insert(property, value);
    };
    changedField(QStringLiteral("PlaybackStatus"), &MprisState::playbackStatus, now.playbackStatus);
    changedField(QStringLiteral("Rate"), &MprisState::rate, now.rate);
    changedField(QStringLiteral("MinimumRate"), &MprisState::minimumRate, now.minimumRate);
    changedField(QStringLiteral("MaximumRate"), &MprisState::maximumRate, now.maximumRate);
    changedField(QStringLiteral("Volume"), &MprisState::volume, now.volume);
    changedField(QStringLiteral("CanGoNext"), &MprisState::canGoNext, now.canGoNext);
    changedField(QStringLiteral("CanGoPrevious"), &MprisState::canGoPrevious, now.canGoPrevious);
    changedField(QStringLiteral("CanPlay"), &MprisState::canPlay, now.canPlay);
    changedField(QStringLiteral("CanPause"), &MprisState::canPause, now.canPause);
    changedField(QStringLiteral("CanSeek"), &MprisState::canSeek, now.canSeek);
    // Metadata is one property on the bus, so a change of the title alone sends the whole map
    // again. A field added to MprisState needs a place here or above; otherwise its change alone
    // would send a signal with nothing in it.
    if (now.trackId != _announced.trackId || now.title != _announced.title || now.url != _announced.url
        || now.lengthSeconds != _announced.lengthSeconds || now.artist != _announced.artist
        || now.album != _announced.album || now.trackNumber != _announced.trackNumber || now.artUrl != _announced.artUrl)
        changed.insert(QStringLiteral("Metadata"), metadataOf(now));
    _announced = now;
    QDBusMessage signal = QDBusMessage::createSignal(QString::fromLatin1(objectPath),
                                                     QStringLiteral("org.freedesktop.DBus.Properties"),
                                                     QStringLiteral("PropertiesChanged"));
    // The last argument names properties that changed without their value being sent; it stays
    // empty because each change above carries its value.
    signal << playerInterface << changed << QStringList();
    QDBusConnection::sessionBus().send(signal);
}

// The target has to be at its new position before this is called, since that position is read here
// and sent.
void MprisService::positionJumped()
{
    if (!_busName.isEmpty())
        emit _player->Seeked(microseconds(_target.positionSeconds()));
}

} // namespace listra

#include "mprisservice.moc"
