#pragma once

#include "app/prompter.h"
#include "app/statusline.h"

class QMainWindow;
class QTimer;

namespace listra {

// The prompter of a user at the window: window-modal message boxes and file dialogs on the
// main window, messages in its status bar.
class WindowPrompter final : public Prompter {
public:
    explicit WindowPrompter(QMainWindow &window);
    ~WindowPrompter() override;
    WindowPrompter(const WindowPrompter &) = delete;
    WindowPrompter &operator=(const WindowPrompter &) = delete;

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

    // The desktop's own file dialogs (the default), or Qt's, which a scripted run can fill in.
    void setNativeFileDialogs(bool native) { _nativeFileDialogs = native; }

private:
    // Puts the status line on the bar, its middle elided to the window's width.
    void showStatusLine();

    QMainWindow &_window;
    bool _nativeFileDialogs = true;
    StatusLine _statusLine;
    // Ends the report on show once it has been there long enough.
    QTimer *_reportTimer = nullptr;
};

} // namespace listra
