#pragma once

#include <QDialog>
#include <QString>

class QTextBrowser;

namespace listra {

// Help ▸ About: Listra's own page with the version of this build, its licence and the README.
class AboutWindow final : public QDialog {
    Q_OBJECT
public:
    // The page is read from the application's resources unless another file is given.
    explicit AboutWindow(QWidget *parent = nullptr, const QString &pagePath = QString());
    ~AboutWindow() override;

    // The page as shown: its one %1 replaced by the version; "Listra" when it cannot be read.
    [[nodiscard]] static QString pageText(const QString &pagePath, const QString &version);

    [[nodiscard]] QTextBrowser *browser() const { return _browser; }

private:
    QTextBrowser *_browser;
};

} // namespace listra
