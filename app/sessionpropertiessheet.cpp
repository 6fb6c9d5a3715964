/*
 * Fills a dialog from the open session and passes what the user changes on to the record editor.
 * refresh() reads the playlist into the widgets; edits go the other way, from a widget's signal
 * through agePopUpChanged() or setPrefix(). The playlist is fetched anew at each use. A row of the
 * pop-up is an index into ageUnitsOrdered, for its names as for its values.
 */
#include "app/sessionpropertiessheet.h"

#include "app/folderprefixfield.h"
#include "app/recordeditor.h"
#include "app/sessioncontroller.h"
#include "model/playlist.h"
#include "model/preferences.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>

namespace listra {

QStringList SessionPropertiesSheet::ageUnitsNames()
{
    QStringList names;
    for (AgeUnits units : ageUnitsOrdered)
        names.append(displayName(units));
    return names;
}

SessionPropertiesSheet::SessionPropertiesSheet(SessionController &session, RecordEditor &edits, Prompter &prompter,
                                               QWidget *parent)
    : QDialog(parent), _session(session), _edits(edits), _sessionURLLabel(new QLineEdit(this)), _agePopUpButton(new QComboBox(this)),
      _prefix(new FolderPrefixField(prompter, tr("Choose the Session's Folder Prefix"), this))
{
    setObjectName(QStringLiteral("sessionPropertiesSheet"));
    setWindowTitle(tr("Session Properties"));
    // The sheet deletes itself once closed, so it must live on the heap and no plain pointer to it
    // may be used afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::WindowModal);

    _sessionURLLabel->setObjectName(QStringLiteral("sessionURLLabel"));
    _sessionURLLabel->setReadOnly(true);
    _sessionURLLabel->setFrame(false);
    _sessionURLLabel->setPlaceholderText(tr("Not saved yet"));
    const std::optional<QUrl> &url = _session.sessionURL();
    _sessionURLLabel->setText(url ? url->toLocalFile() : QString());
    // setText() leaves the cursor at the end, which would scroll a long path to its tail.
    _sessionURLLabel->setCursorPosition(0);

    _agePopUpButton->setObjectName(QStringLiteral("agePopUpButton"));
    _agePopUpButton->addItems(ageUnitsNames());
    _agePopUpButton->setToolTip(tr("The unit of the age column"));

    prefixTextfield()->setObjectName(QStringLiteral("prefixTextfield"));
    prefixTextfield()->setToolTip(tr("The start of folder paths that the file list leaves out in this session"));
    connect(_prefix, &FolderPrefixField::chosen, this, [this](const QString &folder) { setPrefix(folder); });
    connect(_prefix, &FolderPrefixField::cleared, this, [this] { setPrefix(std::nullopt); });

    refresh();
    // Connected only after the items are in: the first item added moves the index from -1 to 0,
    // which would be taken for the user choosing hours.
    connect(_agePopUpButton, &QComboBox::currentIndexChanged, this, &SessionPropertiesSheet::agePopUpChanged);
    // Even a look counts as a change: the session is written at the next save point.
    connect(this, &QDialog::finished, this, [this] { _session.playlist().markChanged(); });

    auto *form = new QFormLayout;
    form->addRow(tr("Session file:"), _sessionURLLabel);
    form->addRow(tr("Show ages in:"), _agePopUpButton);
    form->addRow(tr("Folder prefix:"), _prefix);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    resize(560, sizeHint().height());
}

SessionPropertiesSheet::~SessionPropertiesSheet() = default;

void SessionPropertiesSheet::refresh()
{
    const Playlist &playlist = _session.playlist();
    const auto unit = std::find(ageUnitsOrdered.cbegin(), ageUnitsOrdered.cend(), playlist.ageUnits());
    {
        // Without the blocker, showing the playlist's unit would come back through
        // agePopUpChanged() as an edit.
        const QSignalBlocker quiet(_agePopUpButton);
        _agePopUpButton->setCurrentIndex(int(unit - ageUnitsOrdered.cbegin()));
    }
    // The session's own prefix wins even when it is an empty string, since value_or() looks only
    // at whether a value is present; then comes the preferences' prefix, then nothing.
    _prefix->setPrefix(playlist.ownDirectoryPrefix().value_or(Preferences::shared().directoryPrefix().value_or(QString())));
}

void SessionPropertiesSheet::agePopUpChanged(int index)
{
    Q_ASSERT(index >= 0 && index < int(ageUnitsOrdered.size()));
    // Release builds drop the assertion, so this check keeps -1 (no row selected) from indexing
    // the array; with four units, 0 to 3 pass.
    if (index < 0 || index >= int(ageUnitsOrdered.size()))
        return;
    _edits.setAgeUnits(ageUnitsOrdered[std::size_t(index)]);
}

QLineEdit *SessionPropertiesSheet::prefixTextfield() const
{
    return _prefix->prefixText();
}

void SessionPropertiesSheet::setPrefix(std::optional<QString> prefix)
{
    _edits.setDirectoryPrefix(std::move(prefix));
    // Read back from the playlist, so that after a clear the field can show the preferences'
    // prefix.
    refresh();
}

} // namespace listra
