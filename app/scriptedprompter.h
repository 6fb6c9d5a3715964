#pragma once

#include "app/prompter.h"

#include <utility>

namespace listra {

// The prompter of scripted runs (tests, benchmarks): questions get the answers set here without
// asking, and what a user would have been told is kept, and written to standard error. The file
// dialogs, the status bar and the progress of adding are those of the window's prompter when
// one is given (whose dialogs the run fills in); without one a file dialog is answered with the
// paths set here, from the event loop as a dialog would, and status messages are only kept.
class ScriptedPrompter final : public Prompter {
public:
    // Not owned.
    explicit ScriptedPrompter(Prompter *window = nullptr) : _window(window) {}

    void setConfirmationAnswer(bool answer) { _confirmationAnswer = answer; }
    void setQuitChoice(QuitChoice choice) { _quitChoice = choice; }
    void setSaveChoice(SaveChoice choice) { _saveChoice = choice; }
    void setChangedFileChoice(ChangedFileChoice choice) { _changedFileChoice = choice; }
    // What every file dialog answers when there is no window; none: Cancel.
    void setChosenFiles(QStringList paths) { _chosenFiles = std::move(paths); }
    // Runs inside every question before it is answered, as whatever the event loop of a real
    // dialog lets happen meanwhile (a file that ends, a timer).
    void setWhileAsking(std::function<void()> work) { _whileAsking = std::move(work); }

    // The message and confirmation button of the last question asked.
    [[nodiscard]] const QString &lastQuestion() const { return _lastQuestion; }
    [[nodiscard]] const QString &lastConfirmTitle() const { return _lastConfirmTitle; }
    // What a user would have been told or asked, in order: told messages as they are, the
    // question after a failed save as "ask: PATH: REASON".
    [[nodiscard]] const QStringList &spoken() const { return _spoken; }
    // What tell() was given, oldest first: what was spoken but the questions.
    [[nodiscard]] QStringList told() const;
    // How many questions were asked.
    [[nodiscard]] int questionsAsked() const { return _questionsAsked; }
    // The object names of the file dialogs asked for, oldest first.
    [[nodiscard]] const QStringList &dialogsAsked() const { return _dialogsAsked; }
    // The last report for the status bar, until the report ended.
    [[nodiscard]] const QString &lastStatus() const { return _lastStatus; }
    // A state the status bar shows while it lasts; empty when it does not.
    [[nodiscard]] const QString &lastingStatus(StatusLine::State state) const { return _states.state(state); }

    bool confirm(const QString &message, const QString &informative, const QString &confirmTitle) override;
    void tell(const QString &message) override;
    void showStatus(const QString &message) override;
    void showLastingStatus(StatusLine::State state, const QString &message) override;
    void endStatusReport() override;
    QuitChoice askAfterFailedSave(const QString &path, const QString &reason) override;
    SaveChoice askToSaveChanges() override;
    ChangedFileChoice askAboutChangedFile(const QString &path) override;
    void chooseFiles(const FileChoice &choice, std::function<void(const QStringList &)> chosen) override;
    void showProgress(FileAdder &adder) override;
    QWidget *dialogParent() const override;

private:
    void asking();

    Prompter *_window;
    std::function<void()> _whileAsking;
    bool _confirmationAnswer = true;
    QString _lastQuestion;
    QString _lastConfirmTitle;
    QuitChoice _quitChoice = QuitChoice::Cancel;
    QStringList _spoken;
    SaveChoice _saveChoice = SaveChoice::Save;
    ChangedFileChoice _changedFileChoice = ChangedFileChoice::Cancel;
    QStringList _chosenFiles;
    QStringList _dialogsAsked;
    QString _lastStatus;
    StatusLine _states;
    int _questionsAsked = 0;
};

} // namespace listra
