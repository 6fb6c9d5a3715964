#pragma once

#include <QString>
#include <QWidget>

namespace listra {

// One line of text that never asks for more room than a few characters: what does not fit is
// cut with "…", and the whole text is then the tool tip. A long title or folder name thus never
// widens the window or raises its minimum size.
class ElidedLabel final : public QWidget {
    Q_OBJECT
public:
    explicit ElidedLabel(QWidget *parent = nullptr);

    void setText(const QString &text);
    // The whole text, as set.
    [[nodiscard]] const QString &text() const { return _text; }
    // What is painted: the text, or its elided form.
    [[nodiscard]] const QString &shownText() const { return _shown; }
    [[nodiscard]] bool isElided() const { return _shown != _text; }
    void setAlignment(Qt::Alignment alignment);

    // The whole text's width: what the label would like.
    [[nodiscard]] QSize sizeHint() const override;
    // Room for the ellipsis only.
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void elide();

    QString _text;
    QString _shown;
    Qt::Alignment _alignment = Qt::AlignLeft | Qt::AlignVCenter;
};

} // namespace listra
