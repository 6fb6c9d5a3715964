#pragma once

#include <QImage>
#include <QWidget>

class QVariantAnimation;

namespace listra {

// Shows the waveform image of the loaded file; a new image fades in over four seconds.
class WaveformView final : public QWidget {
    Q_OBJECT
public:
    explicit WaveformView(QWidget *parent = nullptr);

    void clearImage();
    void setImage(const QImage &image);
    [[nodiscard]] const QImage &image() const { return _image; }
    [[nodiscard]] double opacity() const { return _opacity; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage _image;
    double _opacity = 1.0;
    QVariantAnimation *_fade;
};

} // namespace listra
