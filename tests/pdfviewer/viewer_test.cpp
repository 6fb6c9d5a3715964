// The PDF window's program with documents QtPdf never finishes: it says so, stays responsive,
// and ends at once when Listra lets it go.
#include "tests/support/testsupport.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Runs the viewer on a document; it ends when its standard input is closed.
class Viewer {
public:
    explicit Viewer(const QString &path, const QStringList &options = {})
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        _home.setAutoRemove(true);
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), _home.path());
        _process.setProcessEnvironment(environment);
        _process.start(QStringLiteral(LISTRA_PDF_VIEWER), QStringList{path} + options);
    }
    ~Viewer()
    {
        if (_process.state() != QProcess::NotRunning)
            _process.kill();
        _process.waitForFinished();
    }
    // The next line it writes, or empty when none comes in time.
    QByteArray line(int timeoutMs = 20000)
    {
        while (!_process.canReadLine() && _process.waitForReadyRead(timeoutMs)) {
        }
        return _process.readLine().trimmed();
    }
    QProcess &process() { return _process; }

private:
    QTemporaryDir _home;
    QProcess _process;
};

TEST(PdfViewer, APageTreeThatListsItselfIsGivenUpInTime)
{
    Viewer viewer(listra::test::fixturePath(QStringLiteral("pdf/page-tree-loop.pdf")), {"--open-time-limit", "1500"});
    EXPECT_EQ(viewer.line(), "failed it takes too long to open (QtPdf did not finish reading it in 1 seconds).");
    // Still there, a thread of it inside QtPdf for good; the window goes when Listra does.
    EXPECT_EQ(viewer.process().state(), QProcess::Running);
    viewer.process().closeWriteChannel();
    EXPECT_TRUE(viewer.process().waitForFinished(5000));
    EXPECT_EQ(viewer.process().exitCode(), 0);
}

TEST(PdfViewer, APageOfAMillionOperatorsDoesNotHoldUpTheEnd)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("million.pdf");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        const QByteArray operators = QByteArray("0 0 m 100 100 l S\n").repeated(1000000);
        QList<QByteArray> objects = {
            "<< /Type /Catalog /Pages 2 0 R >>",
            "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
            "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R >>",
            "<< /Length " + QByteArray::number(operators.size()) + " >>\nstream\n" + operators + "\nendstream",
        };
        QByteArray pdf = "%PDF-1.4\n";
        QList<qsizetype> offsets;
        for (qsizetype i = 0; i < objects.size(); ++i) {
            offsets.append(pdf.size());
            pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
        }
        const qsizetype xref = pdf.size();
        pdf += "xref\n0 5\n0000000000 65535 f \n";
        for (qsizetype offset : offsets)
            pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
        pdf += "trailer\n<< /Size 5 /Root 1 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
        ASSERT_EQ(file.write(pdf), pdf.size());
    }
    Viewer viewer(path);
    EXPECT_EQ(viewer.line(), "opened 1");
    // The page is being drawn (it takes many seconds); the window goes at once all the same.
    viewer.process().closeWriteChannel();
    EXPECT_TRUE(viewer.process().waitForFinished(5000));
}

} // namespace
