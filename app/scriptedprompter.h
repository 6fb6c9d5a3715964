#pragma once

#include "app/windowprompter.h"

namespace listra {

// The prompter of scripted runs (tests, benchmarks): questions get the answers set here without
// asking, failures go to the status bar and standard error, and the file dialogs are Qt's own
// so that the run can fill them in.
class ScriptedPrompter final : public WindowPrompter {
public:
    using WindowPrompter::WindowPrompter;

    void setConfirmationAnswer(bool answer) { _confirmationAnswer = answer; }
    void setQuitChoice(QuitChoice choice) { _quitChoice = choice; }
    // The message and confirmation button of the last question asked.
    [[nodiscard]] const QString &lastQuestion() const { return _lastQuestion; }
    [[nodiscard]] const QString &lastConfirmTitle() const { return _lastConfirmTitle; }
    // What a user would have been told or asked, in order: told messages as they are, the
    // question after a failed save as "ask: PATH: REASON".
    [[nodiscard]] const QStringList &spoken() const { return _spoken; }
    void setSaveChoice(SaveChoice choice) { _saveChoice = choice; }
    void setChangedFileChoice(ChangedFileChoice choice) { _changedFileChoice = choice; }
    // What tell() was given, oldest first: what was spoken but the questions.
    [[nodiscard]] QStringList told() const;
    // How many questions were asked.
    [[nodiscard]] int questionsAsked() const { return _questionsAsked; }
    // Runs inside every question before it is answered, as whatever the event loop of a real
    // dialog lets happen meanwhile (a file that ends, a timer).
    void setWhileAsking(std::function<void()> work) { _whileAsking = std::move(work); }

    bool confirm(const QString &message, const QString &informative, const QString &confirmTitle) override;
    void tell(const QString &message) override;
    QuitChoice askAfterFailedSave(const QString &path, const QString &reason) override;
    SaveChoice askToSaveChanges() override;
    ChangedFileChoice askAboutChangedFile(const QString &path) override;

protected:
    bool nativeFileDialogs() const override { return false; }

private:
    void asking();

    std::function<void()> _whileAsking;
    bool _confirmationAnswer = true;
    QString _lastQuestion;
    QString _lastConfirmTitle;
    QuitChoice _quitChoice = QuitChoice::Cancel;
    QStringList _spoken;
    SaveChoice _saveChoice = SaveChoice::Save;
    ChangedFileChoice _changedFileChoice = ChangedFileChoice::Cancel;
    int _questionsAsked = 0;
};

} // namespace listra
