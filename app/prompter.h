#pragma once

#include "app/statusline.h"

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace listra {

class FileAdder;

// A file dialog the session operations ask for; the dialog itself is the prompter's.
struct FileChoice {
    enum class Mode { OpenFile, OpenFiles, Folder, Save };

    Mode mode = Mode::OpenFile;
    QString objectName; // how scripted runs find the dialog
    QString title;
    QString acceptLabel; // empty: the dialog's own ("Open", "Save", "Choose")
    QString folder;
    QStringList nameFilters;
    QString defaultSuffix;
    QString suggestedName;
    // The window the dialog sits on (a sheet that asks for a folder); null: the main window.
    QWidget *parent = nullptr;
};

// Every question and message of the window goes through here: the window's own dialogs for a
// user, fixed answers for scripted runs (tests, benchmarks). All calls are on the main thread.
class Prompter {
public:
    // What to do when the session could not be saved at quit.
    enum class QuitChoice { SaveAs, Discard, Cancel };
    // What to do with the changes of an untitled session before a command replaces it.
    enum class SaveChoice { Save, DontSave, Cancel };
    // What to do when the session's file was changed by another program since it was read.
    enum class ChangedFileChoice { SaveAnyway, SaveAs, Cancel };

    virtual ~Prompter() = default;

    // A window-modal question, warning style, the confirmation button first and "Cancel"
    // second; true when the user chose the confirmation button.
    [[nodiscard]] virtual bool confirm(const QString &message, const QString &informative,
                                       const QString &confirmTitle) = 0;
    // A failure the user has to know about now.
    virtual void tell(const QString &message) = 0;
    // A report of something that happened, which needs no answer: the status bar shows it for
    // a while.
    virtual void showStatus(const QString &message) = 0;
    // A state that the status bar shows while it lasts; an empty message: it ended.
    virtual void showLastingStatus(StatusLine::State state, const QString &message) = 0;
    // The report on show was about what has now gone (the session was replaced).
    virtual void endStatusReport() = 0;
    [[nodiscard]] virtual QuitChoice askAfterFailedSave(const QString &path, const QString &reason) = 0;
    // "Save the changes to this session?": Save…, Don't Save, Cancel.
    [[nodiscard]] virtual SaveChoice askToSaveChanges() = 0;
    // The file at path was changed by another program: Save Anyway, Save As…, Cancel.
    [[nodiscard]] virtual ChangedFileChoice askAboutChangedFile(const QString &path) = 0;
    // Opens the dialog window-modally and returns at once; `chosen` runs when it closes, with
    // the chosen paths (none after Cancel).
    virtual void chooseFiles(const FileChoice &choice, std::function<void(const QStringList &)> chosen) = 0;
    // Shows the progress of adding files, and lets the user cancel it.
    virtual void showProgress(FileAdder &adder) = 0;
    // The window the dialogs belong to.
    [[nodiscard]] virtual QWidget *dialogParent() const = 0;
};

} // namespace listra
