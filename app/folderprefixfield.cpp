/*
 * Shows a folder path with buttons to choose or clear it. A press does not change the shown text:
 * it leads to chosen or cleared, and the new path appears once the owner calls setPrefix.
 */
#include "app/folderprefixfield.h"

#include "app/prompter.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

namespace listra {

FolderPrefixField::FolderPrefixField(Prompter &prompter, const QString &dialogTitle, QWidget *parent)
    : QWidget(parent), _prompter(prompter), _dialogTitle(dialogTitle), _prefixText(new QLineEdit(this))
{
    _prefixText->setReadOnly(true);
    _prefixText->setPlaceholderText(tr("None"));
    auto *choose = new QPushButton(tr("Choose…"), this);
    choose->setObjectName(QStringLiteral("choosePrefixButton"));
    connect(choose, &QPushButton::clicked, this, &FolderPrefixField::choosePressed);
    auto *clear = new QPushButton(tr("Clear"), this);
    clear->setObjectName(QStringLiteral("clearPrefixButton"));
    connect(clear, &QPushButton::clicked, this, &FolderPrefixField::cleared);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(_prefixText, 1);
    row->addWidget(choose);
    row->addWidget(clear);
}

FolderPrefixField::~FolderPrefixField() = default;

void FolderPrefixField::setPrefix(const QString &prefix)
{
    _prefixText->setText(prefix);
    // setText leaves the cursor at the end, which would scroll a long path to its tail; this
    // brings its start into view.
    _prefixText->setCursorPosition(0);
}

void FolderPrefixField::choosePressed()
{
    FileChoice choice;
    choice.mode = FileChoice::Mode::Folder;
    choice.objectName = QStringLiteral("choosePrefixDialog");
    choice.title = _dialogTitle;
    // The shown text is the only record of the prefix here, so it also decides where the dialog
    // starts.
    choice.folder = _prefixText->text().isEmpty() ? QDir::homePath() : _prefixText->text();
    choice.parent = window();
    // An empty answer emits nothing, so the prefix stays as it was.
    _prompter.chooseFiles(choice, [this](const QStringList &folders) {
        if (!folders.isEmpty())
            emit chosen(folders.constFirst());
    });
}

} // namespace listra
