#pragma once

#include <QWidget>

class QLineEdit;

namespace listra {

class Prompter;

// A folder prefix as both settings sheets show it: the path, a button that asks for another
// folder through the prompter's dialog (on the sheet), and one for none. What is chosen is the
// owner's to store and show again.
class FolderPrefixField final : public QWidget {
    Q_OBJECT
public:
    FolderPrefixField(Prompter &prompter, const QString &dialogTitle, QWidget *parent);
    ~FolderPrefixField() override;

    void setPrefix(const QString &prefix);
    [[nodiscard]] QLineEdit *prefixText() const { return _prefixText; }

signals:
    void chosen(const QString &folder);
    void cleared();

private:
    void choosePressed();

    Prompter &_prompter;
    QString _dialogTitle;
    QLineEdit *_prefixText;
};

} // namespace listra
