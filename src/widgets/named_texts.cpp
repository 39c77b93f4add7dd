#include "widgets/named_texts.h"

#include "common/texts.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcNamedTexts, "loadmon.texts", QtInfoMsg)

const NamedText *NamedTexts::find(const char *name) const
{
    for (const NamedText &entry : m_table) {
        if (qstrcmp(entry.name, name) == 0)
            return &entry;
    }
    return nullptr;
}

QString NamedTexts::text(int language, const char *name) const
{
    const NamedText *entry = find(name);
    return entry ? shown(language, *entry) : QString();
}

QString NamedTexts::shown(int language, const NamedText &entry) const
{
    return TextsIn(language).translate(m_context, entry.text.source, entry.text.comment);
}

void NamedTexts::add(QWidget *widget, const char *name)
{
    if (const NamedText *entry = find(name))
        m_shown.append({widget, entry});
    else // a renamed control would show no text: said once, where the window is made
        qCWarning(lcNamedTexts, "%s has no text called %s; the control keeps its text", m_context, name);
}

void NamedTexts::apply(int language) const
{
    for (const auto &[widget, entry] : m_shown) {
        const QString text = shown(language, *entry);
        if (auto *label = qobject_cast<QLabel *>(widget))
            label->setText(text);
        else if (auto *button = qobject_cast<QAbstractButton *>(widget))
            button->setText(text);
    }
}
