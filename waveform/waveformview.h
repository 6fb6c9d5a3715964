#pragma once

#include <QImage>
#include <QWidget>

#include <vector>

class QVariantAnimation;

namespace listra {

// Shows the waveform image of the loaded file; a new image fades in over four seconds. A left
// press asks for the position under the pointer. Thin ticks from the top edge mark where the
// file's phrases start.
//
// The picture leaves a margin at each end (endPad, in points), so that it lines up with the
// track of a time slider of the same width above it, and a press maps x to time the same way.
class WaveformView final : public QWidget {
    Q_OBJECT
public:
    explicit WaveformView(QWidget *parent = nullptr);

    void clearImage();
    void setImage(const QImage &image);
    [[nodiscard]] const QImage &image() const { return _image; }
    [[nodiscard]] double opacity() const { return _opacity; }

    void setEndPad(double points);
    [[nodiscard]] double endPad() const { return _endPad; }
    // Where the picture is drawn, and the size it is read for.
    [[nodiscard]] QRect imageArea() const;
    // Where along the file a pointer at x is, 0 at the start of the picture and 1 at its end.
    // Not clamped: the margins give values below 0 and above 1.
    [[nodiscard]] double fractionForX(double x) const;

    // Where the ticks stand, as fractions of the picture's width (0 its left end, 1 its right);
    // a new image does not change them.
    void setPhraseStarts(std::vector<double> fractionsOfPicture);
    [[nodiscard]] const std::vector<double> &phraseStarts() const { return _phraseStarts; }

    [[nodiscard]] QSize sizeHint() const override;

signals:
    void positionRequested(double fraction);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    QImage _image;
    double _opacity = 1.0;
    double _endPad = 0.0;
    std::vector<double> _phraseStarts;
    QVariantAnimation *_fade;
};

} // namespace listra
