#include "app/windowprompter.h"

#include "app/addprogressdialog.h"

#include <QFileDialog>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>

#include <utility>

namespace listra {

namespace {
// The status bar's own margins and its size grip.
constexpr int statusBarMargins = 32;

// Eliding lays out every character it is given, and a tool tip shows them all: a message of
// megabytes (a path sent over the bus) would cost a gigabyte. Only its two ends can be read.
QString endsOf(const QString &message, qsizetype keep)
{
    if (message.size() <= 2 * keep + 1)
        return message;
    qsizetype head = keep;
    if (message[head - 1].isHighSurrogate())
        --head;
    qsizetype tail = keep;
    if (message[message.size() - tail].isLowSurrogate())
        --tail;
    return message.first(head) + QChar(0x2026) + message.last(tail);
}
constexpr qsizetype statusEnds = 1000;    // more than a status bar holds on any screen
constexpr qsizetype toolTipEnds = 2000;
} // namespace

// Only a reference is kept, so the window must outlive the prompter.
WindowPrompter::WindowPrompter(QMainWindow &window) : _window(window) {}

WindowPrompter::~WindowPrompter() = default;

QWidget *WindowPrompter::dialogParent() const
{
    return &_window;
}

bool WindowPrompter::confirm(const QString &message, const QString &informative, const QString &confirmTitle)
{
    // The question is the text; a title bar would cut it.
    QMessageBox box(QMessageBox::Warning, QObject::tr("Listra"), message, QMessageBox::NoButton, &_window);
    box.setInformativeText(informative);
    QPushButton *yes = box.addButton(confirmTitle, QMessageBox::AcceptRole);
    box.addButton(QObject::tr("Cancel"), QMessageBox::RejectRole);
    box.setDefaultButton(yes);
    box.setWindowModality(Qt::WindowModal);
    box.exec();
    return box.clickedButton() == yes;
}

// Returns only once the user has dismissed the box; other events are handled meanwhile.
void WindowPrompter::tell(const QString &message)
{
    QMessageBox box(QMessageBox::Warning, QObject::tr("Listra"), message, QMessageBox::Ok, &_window);
    box.setWindowModality(Qt::WindowModal);
    box.exec();
}

void WindowPrompter::showStatus(const QString &message)
{
    _statusLine.report(message);
    showStatusLine();
    _reportTimer->start(StatusLine::reportMilliseconds(message));
}

void WindowPrompter::showLastingStatus(StatusLine::State state, const QString &message)
{
    if (_statusLine.setState(state, message))
        showStatusLine();
}

void WindowPrompter::endStatusReport()
{
    if (!_statusLine.hasReport())
        return;
    _statusLine.endReport();
    showStatusLine();
}

void WindowPrompter::showStatusLine()
{
    QStatusBar *bar = _window.statusBar();
    if (!_reportTimer) {
        _reportTimer = new QTimer(bar);
        _reportTimer->setSingleShot(true);
        QObject::connect(_reportTimer, &QTimer::timeout, bar, [this] {
            _statusLine.endReport();
            showStatusLine();
        });
        // A menu's status tip takes the bar while the pointer is on its item, and clears it
        // afterwards: what lasts comes back then.
        QObject::connect(bar, &QStatusBar::messageChanged, bar, [this, bar](const QString &shown) {
            if (!shown.isEmpty())
                return;
            if (_statusLine.text().isEmpty())
                bar->setToolTip(QString());
            else
                showStatusLine();
        });
    }
    if (!_statusLine.hasReport())
        _reportTimer->stop();
    const QString message = _statusLine.text();
    if (message.isEmpty()) {
        bar->clearMessage();
        return;
    }
    // A long file name must not push the reason out of sight: its middle gives way, and the
    // whole message is the tool tip.
    // The bar spans the window; it may be new and not laid out yet.
    const int room = _window.width() - statusBarMargins;
    const QString ends = endsOf(message, statusEnds);
    const QString shown = room > 0 ? bar->fontMetrics().elidedText(ends, Qt::ElideMiddle, room) : ends;
    bar->showMessage(shown);
    bar->setToolTip(shown == message ? QString() : endsOf(message, toolTipEnds));
}

namespace {

// One button of ask(); its place in the list is the index that ask() returns.
struct Button {
    QString text;
    QMessageBox::ButtonRole role;
};

// A window-modal warning; the first button is the default, the last one is Cancel (also for
// Escape or a closed box). The index of the button chosen.
int ask(QWidget &parent, const QString &text, const QString &informative, std::initializer_list<Button> buttons)
{
    QMessageBox box(QMessageBox::Warning, QObject::tr("Listra"), text, QMessageBox::NoButton, &parent);
    box.setInformativeText(informative);
    // Kept in the order given, because the box arranges its buttons by role and platform, so their
    // order on screen can differ.
    QList<QAbstractButton *> added;
    for (const Button &button : buttons)
        added.append(box.addButton(button.text, button.role));
    // The list must not be empty, here and for the escape button below.
    box.setDefaultButton(qobject_cast<QPushButton *>(added.constFirst()));
    box.setEscapeButton(added.constLast());
    box.setWindowModality(Qt::WindowModal);
    box.exec();
    const qsizetype chosen = added.indexOf(box.clickedButton());
    // With no known button clicked indexOf() gives -1, which becomes the last index: 2 of three
    // buttons, the Cancel of each caller.
    return int(chosen >= 0 ? chosen : added.size() - 1);
}

} // namespace

Prompter::QuitChoice WindowPrompter::askAfterFailedSave(const QString &path, const QString &reason)
{
    // Same order as the buttons below: index 1, the quit button, gives Discard.
    constexpr QuitChoice choices[] = {QuitChoice::SaveAs, QuitChoice::Discard, QuitChoice::Cancel};
    return choices[ask(_window, QObject::tr("The session “%1” could not be saved.").arg(path), reason,
                       {{QObject::tr("Save As…"), QMessageBox::AcceptRole},
                        {QObject::tr("Quit Without Saving"), QMessageBox::DestructiveRole},
                        {QObject::tr("Cancel"), QMessageBox::RejectRole}})];
}

Prompter::SaveChoice WindowPrompter::askToSaveChanges()
{
    constexpr SaveChoice choices[] = {SaveChoice::Save, SaveChoice::DontSave, SaveChoice::Cancel};
    return choices[ask(_window, QObject::tr("Save the changes to this session?"),
                       QObject::tr("The files added and what was heard are lost if you don't save them."),
                       {{QObject::tr("Save…"), QMessageBox::AcceptRole},
                        {QObject::tr("Don't Save"), QMessageBox::DestructiveRole},
                        {QObject::tr("Cancel"), QMessageBox::RejectRole}})];
}

Prompter::ChangedFileChoice WindowPrompter::askAboutChangedFile(const QString &path)
{
    constexpr ChangedFileChoice choices[] = {ChangedFileChoice::SaveAs, ChangedFileChoice::SaveAnyway,
                                             ChangedFileChoice::Cancel};
    return choices[ask(_window,
                       QObject::tr("The session “%1” was changed by another program since Listra opened it.").arg(path),
                       QObject::tr("Saving here replaces what the other program wrote."),
                       {{QObject::tr("Save As…"), QMessageBox::AcceptRole},
                        {QObject::tr("Save Anyway"), QMessageBox::DestructiveRole},
                        {QObject::tr("Cancel"), QMessageBox::RejectRole}})];
}

void WindowPrompter::chooseFiles(const FileChoice &choice, std::function<void(const QStringList &)> chosen)
{
    auto *dialog = new QFileDialog(choice.parent ? choice.parent : &_window, choice.title, choice.folder);
    dialog->setObjectName(choice.objectName);
    switch (choice.mode) {
    case FileChoice::Mode::OpenFile:
        dialog->setFileMode(QFileDialog::ExistingFile);
        break;
    case FileChoice::Mode::OpenFiles:
        dialog->setFileMode(QFileDialog::ExistingFiles);
        break;
    case FileChoice::Mode::Folder:
        dialog->setFileMode(QFileDialog::Directory);
        dialog->setOption(QFileDialog::ShowDirsOnly, true);
        break;
    case FileChoice::Mode::Save:
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        dialog->setFileMode(QFileDialog::AnyFile);
        break;
    }
    if (!choice.nameFilters.isEmpty())
        dialog->setNameFilters(choice.nameFilters);
    if (!choice.acceptLabel.isEmpty())
        dialog->setLabelText(QFileDialog::Accept, choice.acceptLabel);
    if (!choice.defaultSuffix.isEmpty())
        dialog->setDefaultSuffix(choice.defaultSuffix);
    dialog->setOption(QFileDialog::DontUseNativeDialog, !_nativeFileDialogs);
    if (!choice.suggestedName.isEmpty())
        dialog->selectFile(choice.suggestedName);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, chosen = std::move(chosen)](int result) {
        chosen(result == QDialog::Accepted ? dialog->selectedFiles() : QStringList());
    });
    dialog->open();
}

void WindowPrompter::showProgress(FileAdder &adder)
{
    // No pointer is kept, so nothing in this class can close or reach the dialog afterwards.
    new AddProgressDialog(adder, &_window);
}

} // namespace listra
