#pragma once

#include <QKeySequence>
#include <QList>
#include <QMainWindow>
#include <QTimer>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QPdfDocument;
class QPdfSearchModel;
class QPdfView;
class QSpinBox;
class QStackedWidget;
class QToolBar;

namespace listra {

class PdfDocumentLoader;
class SearchHighlight;

// A window that shows one PDF beside the lesson: its pages one below the other, as wide as the
// window unless zoomed (+ and −, Ctrl+wheel, the zoom box; Ctrl+0 fits the width again), the
// page number and count, Page Up / Page Down / Home / End for paging, and Ctrl+F to search the
// text. The keys of the listening given to it work here too: listeningKey() passes them on.
// The document is read on a thread of its own with a time limit; what does not open says why.
// The window's size and place are kept for the next one.
class PdfWindow final : public QMainWindow {
    Q_OBJECT
public:
    // Opening gives up after openTimeLimit.
    static constexpr std::chrono::milliseconds defaultOpenTimeLimit{8000};
    PdfWindow(const QString &path, const QList<QKeySequence> &listeningKeys,
              std::chrono::milliseconds openTimeLimit = defaultOpenTimeLimit, QWidget *parent = nullptr);
    ~PdfWindow() override;

    [[nodiscard]] QPdfView *view() const { return _view; }
    [[nodiscard]] QPdfDocument *document() const { return _document; }
    // The page shown at the top of the view (0 is the first), and the zoom in force.
    [[nodiscard]] int currentPage() const;
    [[nodiscard]] bool fitsWidth() const;
    [[nodiscard]] qreal zoomFactor() const;
    // What the window says instead of pages while it opens or when it cannot show them.
    [[nodiscard]] QString notice() const;
    // The search: the match shown (from 0) and how many there are so far.
    [[nodiscard]] int searchResultIndex() const { return _resultIndex; }
    [[nodiscard]] int searchResultCount() const;

    void goToPage(int page);
    void zoomIn();
    void zoomOut();
    void fitWidth();
    void find(const QString &text);
    void findNext();
    void findPrevious();

signals:
    // A key of the listening was pressed here.
    void listeningKey(const QKeySequence &key);
    // Told once: the document is shown, or cannot be (the reason, as the end of a sentence).
    void opened(int pages);
    void failed(const QString &reason);

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void showDocument(QPdfDocument *document);
    void showFailure(const QString &reason);
    void setZoom(qreal factor);
    void updatePageField();
    void updateSearchCount();
    void showResult(int index);
    void placeOnScreen();
    void keepFrameOnScreen();
    void rememberGeometry();
    // A command of the window's own; most need the document and wait for it.
    enum class Needs { document, nothing };
    QAction *addCommand(const QString &text, const QString &iconName, const QList<QKeySequence> &keys,
                        Needs needs = Needs::document);

    QString _path;
    PdfDocumentLoader *_loader;
    QPdfDocument *_document = nullptr;
    QPdfSearchModel *_search = nullptr;
    QStackedWidget *_pages;
    QLabel *_notice;
    QPdfView *_view;
    SearchHighlight *_highlight;
    QSpinBox *_pageField;
    QLabel *_pageCount;
    QComboBox *_zoomBox;
    QToolBar *_findBar;
    QLineEdit *_searchField;
    QLabel *_searchCount;
    QList<QAction *> _documentCommands; // only once there is a document
    QTimer _geometrySaver;
    QTimer _searchDelay;
    int _resultIndex = -1;
    bool _placed = false;
    bool _framing = false; // the window manager may still be adding its frame

};

} // namespace listra
