#pragma once

#include <QProgressDialog>

namespace listra {

class FileAdder;

// The progress of a FileAdder as a window-modal sheet with Cancel. It appears only when adding
// takes longer than a moment, and deletes itself when the adder finishes or goes away.
class AddProgressDialog final : public QProgressDialog {
    Q_OBJECT
public:
    AddProgressDialog(FileAdder &adder, QWidget *window);

    static constexpr int showAfterMs = 300;
};

} // namespace listra
