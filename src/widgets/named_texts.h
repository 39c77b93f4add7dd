#pragma once
// The texts of a window, each by the objectName of the control that shows it. A window keeps one
// table of them (English source texts, QT_TRANSLATE_NOOP with the window's translation context),
// registers every label or button that shows one, and switches them all with apply() when the
// language changes.

#include <QList>
#include <QPair>
#include <QString>

#include <span>

class QWidget;

struct NamedText
{
    const char *name;
    // The English text and, where one English text has two translations in the context, what tells
    // them apart (QT_TRANSLATE_NOOP3).
    struct
    {
        const char *source;
        const char *comment = nullptr;
    } text;
};

class NamedTexts
{
public:
    NamedTexts(const char *context, std::span<const NamedText> table) : m_context(context), m_table(table) {}

    // The text called `name` in `language` (0 Chinese, 1 English); empty when the table has none.
    QString text(int language, const char *name) const;
    // `widget`, a label or a button, shows the text called `name`; a name the table lacks is logged
    // (category loadmon.texts) and the widget keeps its text.
    void add(QWidget *widget, const char *name);
    // Every registered control gets its text in `language`.
    void apply(int language) const;

private:
    const NamedText *find(const char *name) const;
    QString shown(int language, const NamedText &entry) const;

    const char *m_context;
    std::span<const NamedText> m_table;
    QList<QPair<QWidget *, const NamedText *>> m_shown;
};
