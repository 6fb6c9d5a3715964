/*
 * Shows an HTML page above a Close button. The constructor picks the page, pageText loads it and
 * puts the version in, and the text is set once, so later changes to the page do not show in an
 * open dialog.
 */
#include "app/aboutwindow.h"

#include "app/environment.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace listra {

namespace {
const QString resourcePage = QStringLiteral(":/app/about.html");
}

AboutWindow::AboutWindow(QWidget *parent, const QString &pagePath)
    : QDialog(parent), _browser(new QTextBrowser(this))
{
    setObjectName(QStringLiteral("aboutWindow"));
    setWindowTitle(tr("About Listra"));
    // Closing deletes the dialog, so it has to be created with new, and a plain pointer to it
    // dangles afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    // Links to the web go to the browser; the README, kept in the resources, opens right here.
    _browser->setOpenExternalLinks(true);
    _browser->setHtml(pageText(pagePath.isEmpty() ? resourcePage : pagePath, Environment::version()));

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // Close has the reject role, so pressing it emits rejected and not accepted.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(_browser, 1);
    layout->addWidget(buttons);
    resize(560, 480);
}

AboutWindow::~AboutWindow() = default;

QString AboutWindow::pageText(const QString &pagePath, const QString &version)
{
    QFile page(pagePath);
    if (!page.open(QIODevice::ReadOnly))
        return QStringLiteral("Listra");
    return QString::fromUtf8(page.readAll()).arg(version);
}

} // namespace listra
