/*
 * Shows one PDF in a window with paging, zoom and search, starting with a notice that gives way to
 * the pages once the loader delivers the document. The constructor builds everything with the
 * document commands disabled and starts the loader; showDocument() then attaches the view and the
 * search model and enables them, while showFailure() only changes the notice. Paging and zooming
 * end in goToPage(), which also brings the page field up to date. Search results arrive bit by bit
 * through updateSearchCount(), and _resultIndex, -1 for none, holds the match shown. The window's
 * geometry is saved a moment after it moves or changes size, and again on closing.
 */
#include "pdfviewer/pdfwindow.h"

#include "pdfviewer/pdfdocumentloader.h"
#include "pdfviewer/searchhighlight.h"
#include "pdfviewer/windowplacement.h"

#include <QAction>
#include <QComboBox>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPdfDocument>
#include <QPdfPageNavigator>
#include <QPdfSearchModel>
#include <QPdfView>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStatusBar>
#include <QToolBar>
#include <QWheelEvent>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace listra {

namespace {

const QString geometryKey = QStringLiteral("pdfWindow/geometry");

// Zoom steps: each a quarter larger than the one before, from a quarter to four times the size.
constexpr qreal zoomStep = 1.25;
constexpr qreal smallestZoom = 0.25;
constexpr qreal largestZoom = 4.0;
const QList<int> zoomChoices = {50, 75, 100, 125, 150, 200, 300, 400};

// Rounded to a whole percent: 1.5625 gives "156%". setZoom() looks this text up among the zoom
// box's items, so both must be written the same way.
QString percent(qreal factor)
{
    return QStringLiteral("%1%").arg(std::lround(factor * 100));
}

} // namespace

// The members are made in the order the class declares them: _pages has to come before _notice and
// _view, which are its children, and _view before _highlight, which is given it.
PdfWindow::PdfWindow(const QString &path, const QList<QKeySequence> &listeningKeys,
                     std::chrono::milliseconds openTimeLimit, QWidget *parent)
    : QMainWindow(parent, Qt::Window),
      _path(path),
      _loader(new PdfDocumentLoader(openTimeLimit, this)),
      _pages(new QStackedWidget(this)),
      _notice(new QLabel(_pages)),
      _view(new QPdfView(_pages)),
      _highlight(new SearchHighlight(*_view)),
      _pageField(new QSpinBox(this)),
      _pageCount(new QLabel(this)),
      _zoomBox(new QComboBox(this)),
      _findBar(new QToolBar(tr("Find"), this)),
      _searchField(new QLineEdit(this)),
      _searchCount(new QLabel(this))
{
    setObjectName(QStringLiteral("pdfWindow"));
    // main.cpp turns this off again after construction; other users of the window get one that
    // deletes itself when closed.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QFileInfo(path).fileName());
    setWindowFilePath(path);

    _notice->setAlignment(Qt::AlignCenter);
    _notice->setWordWrap(true);
    _notice->setMargin(24);
    _notice->setText(tr("Opening “%1”…").arg(windowTitle()));
    _view->setPageMode(QPdfView::PageMode::MultiPage);
    _view->setZoomMode(QPdfView::ZoomMode::FitToWidth);
    // Wheel events reach the viewport, not the view around it, so the filter for Ctrl+wheel sits
    // there.
    _view->viewport()->installEventFilter(this);
    // The first widget added is the one a stacked widget shows, so the notice stands until
    // showDocument() switches to the view.
    _pages->addWidget(_notice);
    _pages->addWidget(_view);
    setCentralWidget(_pages);

    // The tool bar: paging, zoom, search.
    auto *tools = new QToolBar(tr("Document"), this);
    tools->setObjectName(QStringLiteral("pdfTools"));
    tools->setMovable(false);
    tools->setFloatable(false);
    // Otherwise a right click would bring up the main window's own menu, from which the tool bar
    // can be hidden.
    tools->setContextMenuPolicy(Qt::PreventContextMenu);
    addToolBar(tools);
    QAction *previous = addCommand(tr("Previous Page"), QStringLiteral("go-up"), {QKeySequence(Qt::Key_PageUp)});
    connect(previous, &QAction::triggered, this, [this] { goToPage(currentPage() - 1); });
    tools->addAction(previous);
    _pageField->setObjectName(QStringLiteral("pageField"));
    _pageField->setToolTip(tr("Page"));
    _pageField->setRange(0, 0);
    // A number being typed is reported only when it is finished: typing 12 goes to page 12,
    // without a stop at page 1.
    _pageField->setKeyboardTracking(false);
    _pageField->setButtonSymbols(QAbstractSpinBox::NoButtons);
    _pageField->setAlignment(Qt::AlignRight);
    _pageField->setAccessibleName(tr("Page"));
    // The field counts from 1, the navigator from 0. A value that names the current page already
    // is left alone, as a jump would scroll back to the top of that page.
    connect(_pageField, &QSpinBox::valueChanged, this, [this](int page) {
        if (_document && page - 1 != currentPage())
            goToPage(page - 1);
    });
    tools->addWidget(_pageField);
    _pageCount->setObjectName(QStringLiteral("pageCount"));
    tools->addWidget(_pageCount);
    QAction *next = addCommand(tr("Next Page"), QStringLiteral("go-down"), {QKeySequence(Qt::Key_PageDown)});
    connect(next, &QAction::triggered, this, [this] { goToPage(currentPage() + 1); });
    tools->addAction(next);
    // First Page and Last Page have no button; their shortcuts work because addCommand() adds the
    // action to the window itself.
    QAction *first = addCommand(tr("First Page"), QString(), {QKeySequence(Qt::Key_Home), QKeySequence(Qt::CTRL | Qt::Key_Home)});
    connect(first, &QAction::triggered, this, [this] { goToPage(0); });
    QAction *last = addCommand(tr("Last Page"), QString(), {QKeySequence(Qt::Key_End), QKeySequence(Qt::CTRL | Qt::Key_End)});
    connect(last, &QAction::triggered, this, [this] { goToPage(_document ? _document->pageCount() - 1 : 0); });
    tools->addSeparator();

    QAction *smaller = addCommand(tr("Zoom Out"), QStringLiteral("zoom-out"),
                                  {QKeySequence(Qt::Key_Minus), QKeySequence::ZoomOut});
    connect(smaller, &QAction::triggered, this, &PdfWindow::zoomOut);
    tools->addAction(smaller);
    _zoomBox->setObjectName(QStringLiteral("zoomBox"));
    _zoomBox->setToolTip(tr("Zoom"));
    _zoomBox->setFocusPolicy(Qt::ClickFocus);
    _zoomBox->addItem(tr("Fit Width"));
    for (int choice : zoomChoices)
        _zoomBox->addItem(QStringLiteral("%1%").arg(choice), choice / 100.0);
    // activated() comes only from the user's choice, not from the setCurrentIndex() calls in
    // setZoom() and fitWidth(), so these do not call themselves again. Item 0 always means fitting
    // the width, even while its text shows a percentage; the others carry their factor as data,
    // 1.5 for "150%".
    connect(_zoomBox, &QComboBox::activated, this, [this](int index) {
        if (index == 0)
            fitWidth();
        else
            setZoom(_zoomBox->itemData(index).toReal());
        _view->setFocus();
    });
    tools->addWidget(_zoomBox);
    // On many keyboards plus is Shift with the equals key, so the plain equals key zooms in as
    // well.
    QAction *larger = addCommand(tr("Zoom In"), QStringLiteral("zoom-in"),
                                 {QKeySequence(Qt::Key_Plus), QKeySequence(Qt::Key_Equal), QKeySequence::ZoomIn});
    connect(larger, &QAction::triggered, this, &PdfWindow::zoomIn);
    tools->addAction(larger);
    QAction *width = addCommand(tr("Fit Width"), QStringLiteral("zoom-fit-best"), {QKeySequence(Qt::CTRL | Qt::Key_0)});
    connect(width, &QAction::triggered, this, &PdfWindow::fitWidth);

    // The find bar, under the pages: shown by Ctrl+F or the Find button, gone with Escape.
    _findBar->setObjectName(QStringLiteral("findBar"));
    _findBar->setMovable(false);
    _findBar->setFloatable(false);
    _findBar->setContextMenuPolicy(Qt::PreventContextMenu);
    addToolBar(Qt::BottomToolBarArea, _findBar);
    _findBar->hide();
    _searchField->setObjectName(QStringLiteral("searchField"));
    _searchField->setPlaceholderText(tr("Find in document"));
    _searchField->setClearButtonEnabled(true);
    _searchField->setToolTip(tr("Enter goes to the next match, Shift+Enter to the one before, Escape closes the find bar"));
    _searchField->setMinimumWidth(fontMetrics().averageCharWidth() * 28);
    // The filter sees Escape and Shift+Enter before the line edit does; returnPressed() alone
    // would not tell whether Shift was held.
    _searchField->installEventFilter(this);
    _findBar->addWidget(_searchField);
    QAction *findAction = addCommand(tr("Find"), QStringLiteral("edit-find"), {QKeySequence::Find});
    connect(findAction, &QAction::triggered, this, [this] {
        _findBar->show();
        _searchField->setFocus(Qt::ShortcutFocusReason);
        _searchField->selectAll();
    });
    tools->addSeparator();
    tools->addAction(findAction);
    QAction *findPreviousAction = addCommand(tr("Find Previous"), QStringLiteral("go-up"), {QKeySequence::FindPrevious});
    connect(findPreviousAction, &QAction::triggered, this, &PdfWindow::findPrevious);
    QAction *findNextAction = addCommand(tr("Find Next"), QStringLiteral("go-down"), {QKeySequence::FindNext});
    connect(findNextAction, &QAction::triggered, this, &PdfWindow::findNext);
    _findBar->addAction(findPreviousAction);
    _findBar->addAction(findNextAction);
    _searchCount->setObjectName(QStringLiteral("searchCount"));
    _findBar->addWidget(_searchCount);
    // Each edit starts the delay anew, so the search begins 250 ms after the last keystroke rather
    // than once for every letter.
    _searchDelay.setSingleShot(true);
    _searchDelay.setInterval(250);
    connect(_searchField, &QLineEdit::textEdited, &_searchDelay, qOverload<>(&QTimer::start));
    connect(&_searchDelay, &QTimer::timeout, this, [this] { find(_searchField->text()); });
    // Enter on a text not searched yet searches it at once instead of waiting for the delay; on a
    // text already searched it goes on to the next match. Typing "verb" and pressing Enter twice
    // thus shows the first match, then the second, if both have been found by then.
    connect(_searchField, &QLineEdit::returnPressed, this, [this] {
        if (_searchDelay.isActive() || !_search || _search->searchString() != _searchField->text()) {
            _searchDelay.stop();
            find(_searchField->text());
        } else {
            findNext();
        }
    });

    // Ctrl+W closes this window only.
    QAction *close = addCommand(tr("Close"), QString(), {QKeySequence(Qt::CTRL | Qt::Key_W)}, Needs::nothing);
    connect(close, &QAction::triggered, this, &QWidget::close);

    // The listening goes on from here: its keys are passed on, unless a field is being typed in
    // (a line edit takes the plain keys first).
    for (const QKeySequence &key : listeningKeys) {
        // These actions stay out of _documentCommands, so they work while the document is still
        // opening and after it has failed.
        auto *action = new QAction(this);
        action->setShortcut(key);
        action->setShortcutContext(Qt::WindowShortcut);
        connect(action, &QAction::triggered, this, [this, key] { emit listeningKey(key); });
        addAction(action);
    }

    statusBar()->setSizeGripEnabled(true);
    updatePageField();
    // This has to follow the last addCommand(), which fills the list. Close was added with
    // Needs::nothing and stays enabled.
    for (QAction *command : std::as_const(_documentCommands))
        command->setEnabled(false);
    _searchField->setEnabled(false);
    _zoomBox->setEnabled(false);
    _pageField->setEnabled(false);
    // Until there are pages the notice holds the keys, so that the listening keys work at once.
    _notice->setFocusPolicy(Qt::StrongFocus);
    setFocusProxy(_notice);

    // A drag brings a stream of move or resize events; each starts this timer anew, and the
    // settings are written once, 300 ms after the last.
    _geometrySaver.setSingleShot(true);
    _geometrySaver.setInterval(300);
    connect(&_geometrySaver, &QTimer::timeout, this, &PdfWindow::rememberGeometry);
    placeOnScreen();

    connect(_loader, &PdfDocumentLoader::loaded, this, &PdfWindow::showDocument);
    connect(_loader, &PdfDocumentLoader::failed, this, &PdfWindow::showFailure);
    // The loader answers only from the event loop, even when it refuses the path, so whoever made
    // the window still has time to connect to opened() and failed().
    _loader->load(path);
}

PdfWindow::~PdfWindow()
{
    // The view lets go of the document before it goes.
    _view->setDocument(nullptr);
    // Neither of these has a parent, so they are deleted by hand, the search model first because
    // it refers to the document. Both are null if nothing was opened.
    delete _search;
    delete _document;
}

// Makes an action that works through its shortcuts anywhere in the window, whether or not it is on
// a tool bar. The tool tip names the first of the keys, so their order matters. With
// Needs::document the action also goes into the list that is disabled until showDocument().
QAction *PdfWindow::addCommand(const QString &text, const QString &iconName, const QList<QKeySequence> &keys,
                              Needs needs)
{
    auto *action = new QAction(text, this);
    if (!iconName.isEmpty())
        action->setIcon(QIcon::fromTheme(iconName));
    // Without an icon theme the tool bar shows a sign instead of the whole name.
    static const QHash<QString, QString> signs = {{QStringLiteral("go-up"), QStringLiteral("▲")},
                                                  {QStringLiteral("go-down"), QStringLiteral("▼")},
                                                  {QStringLiteral("zoom-out"), QStringLiteral("−")},
                                                  {QStringLiteral("zoom-in"), QStringLiteral("+")}};
    // Only these four icon names have a sign; the other commands fall back on their text.
    if (action->icon().isNull() && signs.contains(iconName))
        action->setIconText(signs.value(iconName));
    action->setShortcuts(keys);
    action->setShortcutContext(Qt::WindowShortcut);
    if (!keys.isEmpty())
        action->setToolTip(QStringLiteral("%1 (%2)").arg(text, keys.constFirst().toString(QKeySequence::NativeText)));
    addAction(action);
    if (needs == Needs::document)
        _documentCommands.append(action);
    return action;
}

// Takes over the document, which the destructor deletes. _document is set first, since
// currentPage() and updatePageField(), called further down and by the signals connected here,
// answer 0 without it.
void PdfWindow::showDocument(QPdfDocument *document)
{
    _document = document;
    _view->setDocument(document);
    _search = new QPdfSearchModel;
    _search->setDocument(document);
    // The model adds its matches while the search is still running, so the count is worked out
    // anew at each addition.
    connect(_search, &QAbstractItemModel::rowsInserted, this, &PdfWindow::updateSearchCount);
    connect(_search, &QAbstractItemModel::modelReset, this, &PdfWindow::updateSearchCount);
    // Scrolling changes the current page without passing through goToPage(); this keeps the page
    // field in step with it.
    connect(_view->pageNavigator(), &QPdfPageNavigator::currentPageChanged, this, &PdfWindow::updatePageField);
    _pages->setCurrentWidget(_view);
    for (QAction *command : std::as_const(_documentCommands))
        command->setEnabled(true);
    _searchField->setEnabled(true);
    _zoomBox->setEnabled(true);
    _pageField->setEnabled(true);
    updatePageField();
    // The notice is hidden now, so the focus meant for the window has to go to the view instead.
    setFocusProxy(_view);
    _view->setFocus();
    emit opened(document->pageCount());
}

// The notice is still the widget shown, and the document commands stay disabled; the window stays
// open so that the reason can be read.
void PdfWindow::showFailure(const QString &reason)
{
    _notice->setText(tr("This PDF could not be read.") + QStringLiteral("\n\n")
                     + tr("“%1”: %2").arg(windowTitle(), reason));
    emit failed(reason);
}

QString PdfWindow::notice() const
{
    return _pages->currentWidget() == _notice ? _notice->text() : QString();
}

int PdfWindow::currentPage() const
{
    return _document ? _view->pageNavigator()->currentPage() : 0;
}

bool PdfWindow::fitsWidth() const
{
    return _view->zoomMode() == QPdfView::ZoomMode::FitToWidth;
}

// While the width is fitted the view's own factor is not the one in force, so it is worked out
// from the first page. A page 600 points wide is 800 pixels at 96 dpi; in a viewport of 1012
// pixels with margins of 6 on each side, 1000 / 800 gives 1.25. Zooming in or out starts from this
// value, so the first step does not leap.
qreal PdfWindow::zoomFactor() const
{
    if (!fitsWidth() || !_document || _document->pageCount() == 0)
        return _view->zoomFactor();
    // As wide as the viewport: the factor that gives the first page's width.
    const qreal natural = _document->pagePointSize(0).width() * _view->logicalDpiX() / 72.0;
    const QMargins margins = _view->documentMargins();
    // A page without a width would mean dividing by zero; it counts as shown at its natural size.
    return natural > 0 ? (_view->viewport()->width() - margins.left() - margins.right()) / natural : 1.0;
}

// Takes any number and holds it within the document, so Previous on the first page asks for -1 and
// gets 0. Without pages it does nothing, which also keeps the range given to clamp() valid.
void PdfWindow::goToPage(int page)
{
    if (!_document || _document->pageCount() == 0)
        return;
    page = std::clamp(page, 0, _document->pageCount() - 1);
    _view->pageNavigator()->jump(page, QPointF(), _view->pageNavigator()->currentZoom());
    // The navigator's signal is for a change of page; the field is refreshed here also when the
    // page stays the same.
    updatePageField();
}

void PdfWindow::setZoom(qreal factor)
{
    factor = std::clamp(factor, smallestZoom, largestZoom);
    // Read before the zoom changes, as the new layout can put another page at the top; goToPage()
    // at the end returns to this one.
    const int page = currentPage();
    _view->setZoomMode(QPdfView::ZoomMode::Custom);
    _view->setZoomFactor(factor);
    // A zoom between the choices shows in the first item, where "Fit Width" stands otherwise.
    const int choice = _zoomBox->findText(percent(factor));
    // Item 0 can hold a percentage from an earlier zoom, so only a hit above 0 is one of the fixed
    // choices. A factor of 1.25 finds "125%" at index 4 and item 0 reads "Fit Width" again; 1.5625
    // finds none of them, so item 0 becomes "156%" and is selected.
    _zoomBox->setItemText(0, choice > 0 ? tr("Fit Width") : percent(factor));
    _zoomBox->setCurrentIndex(choice > 0 ? choice : 0);
    goToPage(page);
}

void PdfWindow::zoomIn()
{
    // Steps multiply the factor in force rather than moving along the list of choices: 1.0 goes to
    // 1.25 and then 1.5625. setZoom() keeps the result within the limits.
    setZoom(zoomFactor() * zoomStep);
}

void PdfWindow::zoomOut()
{
    setZoom(zoomFactor() / zoomStep);
}

void PdfWindow::fitWidth()
{
    const int page = currentPage();
    _view->setZoomMode(QPdfView::ZoomMode::FitToWidth);
    _zoomBox->setItemText(0, tr("Fit Width"));
    _zoomBox->setCurrentIndex(0);
    goToPage(page);
}

void PdfWindow::updatePageField()
{
    const int pages = _document ? _document->pageCount() : 0;
    // Without the blocker, setting the range or the value would send valueChanged(), whose handler
    // could jump to another page while the user is scrolling.
    const QSignalBlocker quiet(_pageField);
    _pageField->setRange(pages > 0 ? 1 : 0, pages);
    _pageField->setValue(pages > 0 ? currentPage() + 1 : 0);
    // Wide enough for the largest page number and four spaces, and for two digits at the least, so
    // the field does not change its width from page to page.
    _pageField->setFixedWidth(_pageField->fontMetrics().horizontalAdvance(QString::number(std::max(pages, 10)))
                              + 4 * _pageField->fontMetrics().horizontalAdvance(QLatin1Char(' ')));
    _pageCount->setText(tr(" of %1 ").arg(pages));
}

// Starts a new search; an empty text ends the one shown. The index goes back to -1 before the
// model gets the text, because updateSearchCount() shows the first match only while no match is
// shown.
void PdfWindow::find(const QString &text)
{
    if (!_search)
        return;
    _resultIndex = -1;
    _highlight->show(-1, {});
    _search->setSearchString(text);
    // Called directly too, since a text without matches adds no rows that would call it.
    updateSearchCount();
}

int PdfWindow::searchResultCount() const
{
    return _search && !_search->searchString().isEmpty() ? _search->rowCount(QModelIndex()) : 0;
}

// Runs whenever matches are added or the model is reset. Only the first call that finds a match
// moves the view; later ones just raise the total, so a reader who has gone on to another match is
// not pulled back.
void PdfWindow::updateSearchCount()
{
    const int count = searchResultCount();
    if (!_search || _search->searchString().isEmpty()) {
        _searchCount->clear();
        statusBar()->clearMessage();
        return;
    }
    // The first match is shown as soon as it is found; the count grows as the search goes on.
    if (_resultIndex < 0 && count > 0)
        showResult(0);
    // This also stands while a search has begun but found nothing yet.
    if (count == 0)
        _searchCount->setText(tr(" No match "));
    else
        _searchCount->setText(tr(" %1 of %2 ").arg(_resultIndex + 1).arg(count));
}

void PdfWindow::showResult(int index)
{
    const int count = searchResultCount();
    // Besides having nothing to show, a count of 0 would make the remainder below a division by
    // zero.
    if (count == 0)
        return;
    // Wraps at both ends. With 5 matches, 5 becomes 0; -1 leaves a remainder of -1 in C++, and
    // adding 5 before the second remainder makes it 4, the last match.
    _resultIndex = (index % count + count) % count;
    const QPdfLink match = _search->resultAtIndex(_resultIndex);
    // The match a little below the top of the view, so that the line before it shows too.
    QPointF location = match.location();
    // The offset is 36 points, half an inch: a match at 300 is shown from 264, and one at 20 from
    // 0, as the top of the page is the limit.
    location.setY(std::max(0.0, location.y() - 36.0));
    _view->pageNavigator()->jump(match.page(), location, _view->pageNavigator()->currentZoom());
    _highlight->show(match.page(), match.rectangles());
    _searchCount->setText(tr(" %1 of %2 ").arg(_resultIndex + 1).arg(count));
    updatePageField();
}

void PdfWindow::findNext()
{
    showResult(_resultIndex + 1);
}

void PdfWindow::findPrevious()
{
    showResult(_resultIndex - 1);
}

// Serves two watched objects: the viewport for Ctrl+wheel and the search field for its special
// keys. Returning true keeps the event from its target; everything else goes on to the base class.
bool PdfWindow::eventFilter(QObject *watched, QEvent *event)
{
    // Ctrl+wheel zooms, as in every document viewer.
    if (watched == _view->viewport() && event->type() == QEvent::Wheel && _document) {
        auto *wheel = static_cast<QWheelEvent *>(event);
        if (wheel->modifiers().testFlag(Qt::ControlModifier)) {
            // One notch of a usual wheel is 120. Two notches up give 1.25 * 1.25 = 1.5625 times
            // the zoom, one notch down divides it by 1.25, and a smaller movement is no step.
            const int steps = wheel->angleDelta().y() / 120;
            if (steps != 0)
                setZoom(zoomFactor() * std::pow(zoomStep, steps));
            // Taken even when there was no whole step, so the pages do not scroll while Ctrl is
            // held.
            return true;
        }
    }
    if (watched == _searchField && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Escape) {
            _searchField->clear();
            // The empty search also clears the count and replaces what the highlight was showing.
            find(QString());
            _findBar->hide();
            _view->setFocus();
            return true;
        }
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && key->modifiers() & Qt::ShiftModifier) {
            // Handled here and stopped, or the line edit would send returnPressed() and the search
            // would go forward.
            findPrevious();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

// Restores the saved geometry or, if there is none or Qt does not accept it, picks one within the
// primary screen's available area. The frame's margins are still unknown before the window is
// shown, so empty ones are passed; keepFrameOnScreen() corrects the place later.
void PdfWindow::placeOnScreen()
{
    // QSettings finds its store by the organization and application names, so main.cpp has to set
    // these before it makes the window.
    const QByteArray saved = QSettings().value(geometryKey).toByteArray();
    if (saved.isEmpty() || !restoreGeometry(saved)) {
        const QScreen *screen = QGuiApplication::primaryScreen();
        if (screen)
            setGeometry(firstClientGeometry(screen->availableGeometry(), QMargins()));
    }
    // From now on moves and changes of size may be saved; earlier ones are not the user's doing.
    _placed = true;
}

void PdfWindow::keepFrameOnScreen()
{
    // The frame is known only once the window manager has put one around the window.
    const QScreen *target = screen() ? screen() : QGuiApplication::primaryScreen();
    // A maximized or full-screen window gets its place from the window manager and is not to be
    // moved.
    if (!target || isMaximized() || isFullScreen())
        return;
    // The frame's thickness on each side, as the distance between the outer and inner rectangles:
    // an inner left edge at 110 and an outer one at 100 give 10.
    const QMargins frame(geometry().left() - frameGeometry().left(), geometry().top() - frameGeometry().top(),
                         frameGeometry().right() - geometry().right(), frameGeometry().bottom() - geometry().bottom());
    // setGeometry() brings move and resize events that can lead back here; once the window fits,
    // the rectangle is unchanged and the calls stop.
    const QRect fitted = clientGeometryInside(geometry(), frame, target->availableGeometry());
    if (fitted != geometry())
        setGeometry(fitted);
}

void PdfWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Now, and whenever the window manager moves the window while it puts its frame around it.
    _framing = true;
    keepFrameOnScreen();
    // After two seconds the window is the user's to move, even partly off the screen.
    QTimer::singleShot(2000, this, [this] { _framing = false; });
}

void PdfWindow::moveEvent(QMoveEvent *event)
{
    QMainWindow::moveEvent(event);
    if (_framing)
        keepFrameOnScreen();
    // Moves before the window is placed and visible would store a geometry nobody chose.
    if (_placed && isVisible())
        _geometrySaver.start();
}

void PdfWindow::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    if (_framing)
        keepFrameOnScreen();
    if (_placed && isVisible())
        _geometrySaver.start();
}

void PdfWindow::closeEvent(QCloseEvent *event)
{
    // Where it was left, whatever was written last.
    _geometrySaver.stop();
    // Written here and not left to the timer: main.cpp ends the program as soon as the last window
    // has closed, and a timer still running would never fire.
    rememberGeometry();
    QMainWindow::closeEvent(event);
}

void PdfWindow::rememberGeometry()
{
    QSettings settings;
    settings.setValue(geometryKey, saveGeometry());
    // The program may be ended at any time: what is kept is written now.
    settings.sync();
}

} // namespace listra
