#pragma once

#include <QItemDelegate>

// Delegate of read-only rows: it offers no editor, so the cells cannot be edited.
class ReadOnlyDelegate : public QItemDelegate
{
    Q_OBJECT
public:
    using QItemDelegate::QItemDelegate;
    QWidget *createEditor(QWidget *, const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        return nullptr;
    }
};
