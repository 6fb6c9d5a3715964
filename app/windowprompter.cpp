#include "app/windowprompter.h"

#include "app/addprogressdialog.h"

#include <QFileDialog>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>

#include <utility>

namespace listra {

namespace {
// The status bar's own margins and its size grip.
constexpr int statusBarMargins = 32;
} // namespace

WindowPrompter::WindowPrompter(QMainWindow &window) : _window(window) {}

WindowPrompter::~WindowPrompter() = default;

QWidget *WindowPrompter::dialogParent() const
{
    return &_window;
}

bool WindowPrompter::confirm(const QString &message, const QString &informative, const QString &confirmTitle)
{
    QMessageBox box(QMessageBox::Warning, message, message, QMessageBox::NoButton, &_window);
    box.setInformativeText(informative);
    QPushButton *yes = box.addButton(confirmTitle, QMessageBox::AcceptRole);
    box.addButton(QObject::tr("Cancel"), QMessageBox::RejectRole);
    box.setDefaultButton(yes);
    box.setWindowModality(Qt::WindowModal);
    box.exec();
    return box.clickedButton() == yes;
}

void WindowPrompter::tell(const QString &message)
{
    QMessageBox box(QMessageBox::Warning, QObject::tr("Listra"), message, QMessageBox::Ok, &_window);
    box.setWindowModality(Qt::WindowModal);
    box.exec();
}

void WindowPrompter::showStatus(const QString &message)
{
    QStatusBar *bar = _window.statusBar();
    if (!std::exchange(_statusToolTipFollows, true)) {
        QObject::connect(bar, &QStatusBar::messageChanged, bar, [bar](const QString &shown) {
            if (shown.isEmpty())
                bar->setToolTip(QString());
        });
    }
    // A long file name must not push the reason out of sight: its middle gives way, and the
    // whole message is the tool tip.
    // The bar spans the window; it may be new and not laid out yet.
    const int room = _window.width() - statusBarMargins;
    const QString shown = room > 0 ? bar->fontMetrics().elidedText(message, Qt::ElideMiddle, room) : message;
    bar->showMessage(shown);
    bar->setToolTip(shown == message ? QString() : message);
}

Prompter::QuitChoice WindowPrompter::askAfterFailedSave(const QString &path, const QString &reason)
{
    QMessageBox box(QMessageBox::Warning, QObject::tr("Listra"),
                    QObject::tr("The session “%1” could not be saved.").arg(path), QMessageBox::NoButton, &_window);
    box.setInformativeText(reason);
    QPushButton *saveAs = box.addButton(QObject::tr("Save As…"), QMessageBox::AcceptRole);
    QPushButton *discard = box.addButton(QObject::tr("Quit Without Saving"), QMessageBox::DestructiveRole);
    box.addButton(QObject::tr("Cancel"), QMessageBox::RejectRole);
    box.setDefaultButton(saveAs);
    box.setWindowModality(Qt::WindowModal);
    box.exec();
    if (box.clickedButton() == saveAs)
        return QuitChoice::SaveAs;
    if (box.clickedButton() == discard)
        return QuitChoice::Discard;
    return QuitChoice::Cancel;
}

Prompter::SaveChoice WindowPrompter::askToSaveChanges()
{
    QMessageBox box(QMessageBox::Warning, QObject::tr("Listra"), QObject::tr("Save the changes to this session?"),
                    QMessageBox::NoButton, &_window);
    box.setInformativeText(QObject::tr("The files added and what was heard are lost if you don't save them."));
    QPushButton *save = box.addButton(QObject::tr("Save…"), QMessageBox::AcceptRole);
    QPushButton *dontSave = box.addButton(QObject::tr("Don't Save"), QMessageBox::DestructiveRole);
    QPushButton *cancel = box.addButton(QObject::tr("Cancel"), QMessageBox::RejectRole);
    box.setDefaultButton(save);
    box.setEscapeButton(cancel);
    box.setWindowModality(Qt::WindowModal);
    box.exec();
    if (box.clickedButton() == save)
        return SaveChoice::Save;
    if (box.clickedButton() == dontSave)
        return SaveChoice::DontSave;
    return SaveChoice::Cancel;
}

Prompter::ChangedFileChoice WindowPrompter::askAboutChangedFile(const QString &path)
{
    QMessageBox box(QMessageBox::Warning, QObject::tr("Listra"),
                    QObject::tr("The session “%1” was changed by another program since Listra opened it.").arg(path),
                    QMessageBox::NoButton, &_window);
    box.setInformativeText(QObject::tr("Saving here replaces what the other program wrote."));
    QPushButton *anyway = box.addButton(QObject::tr("Save Anyway"), QMessageBox::DestructiveRole);
    QPushButton *saveAs = box.addButton(QObject::tr("Save As…"), QMessageBox::AcceptRole);
    QPushButton *cancel = box.addButton(QObject::tr("Cancel"), QMessageBox::RejectRole);
    box.setDefaultButton(saveAs);
    box.setEscapeButton(cancel);
    box.setWindowModality(Qt::WindowModal);
    box.exec();
    if (box.clickedButton() == anyway)
        return ChangedFileChoice::SaveAnyway;
    if (box.clickedButton() == saveAs)
        return ChangedFileChoice::SaveAs;
    return ChangedFileChoice::Cancel;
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
    dialog->setOption(QFileDialog::DontUseNativeDialog, !nativeFileDialogs());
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
    new AddProgressDialog(adder, &_window);
}

} // namespace listra
