#pragma once

#include "model/ageunits.h"

#include <QDialog>
#include <QStringList>

#include <array>

class QComboBox;
class QLineEdit;

namespace listra {

class FolderPrefixField;
class Prompter;
class RecordEditor;
class SessionController;

// File ▸ Session Properties: where the session file is, and the two settings the session keeps
// for itself: the unit of the age column and its own folder prefix. Changes take effect at
// once, each a step of the undo history; closing the sheet marks the session changed, so that
// the next save point writes it.
class SessionPropertiesSheet final : public QDialog {
    Q_OBJECT
public:
    // The pop-up's items, in this order.
    static constexpr std::array<AgeUnits, 4> ageUnitsOrdered{AgeUnits::hours, AgeUnits::days, AgeUnits::weeks,
                                                              AgeUnits::months};
    [[nodiscard]] static QStringList ageUnitsNames();

    SessionPropertiesSheet(SessionController &session, RecordEditor &edits, Prompter &prompter, QWidget *parent);
    ~SessionPropertiesSheet() override;

    [[nodiscard]] QLineEdit *sessionURLLabel() const { return _sessionURLLabel; }
    [[nodiscard]] QComboBox *agePopUpButton() const { return _agePopUpButton; }
    [[nodiscard]] QLineEdit *prefixTextfield() const;

private:
    void refresh();
    void agePopUpChanged(int index);
    void setPrefix(std::optional<QString> prefix);

    SessionController &_session;
    RecordEditor &_edits;
    QLineEdit *_sessionURLLabel;
    QComboBox *_agePopUpButton;
    FolderPrefixField *_prefix;
};

} // namespace listra
