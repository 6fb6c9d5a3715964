#include "app/addprogressdialog.h"

#include "app/fileadder.h"

#include <limits>

namespace listra {

AddProgressDialog::AddProgressDialog(FileAdder &adder, QWidget *window)
    : QProgressDialog(tr("Adding files…"), tr("Cancel"), 0, 0, window)
{
    setWindowModality(Qt::WindowModal);
    setMinimumDuration(showAfterMs);
    // The adder says when it is done; reaching the maximum must not hide the sheet early.
    setAutoReset(false);
    setAutoClose(false);
    connect(this, &QProgressDialog::canceled, &adder, &FileAdder::cancel);
    // Escape closes the sheet without the Cancel button; it means the same.
    connect(this, &QDialog::rejected, &adder, &FileAdder::cancel);
    connect(&adder, &FileAdder::progress, this, [this](qsizetype done, qsizetype total) {
        constexpr qsizetype most = std::numeric_limits<int>::max();
        setMaximum(int(std::min(total, most)));
        // Setting the minimum again would restart the delay before the sheet shows.
        if (const int value = int(std::min(done, most)); value != this->value())
            setValue(value);
    });
    connect(&adder, &FileAdder::finished, this, [this] {
        reset();
        hide();
        deleteLater();
    });
    connect(&adder, &QObject::destroyed, this, &QObject::deleteLater);
}

} // namespace listra
