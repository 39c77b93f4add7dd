/*
 * Builds one Qt style sheet for a step page. It holds a bordered rule for the named framed panels,
 * a borderless rule for the plain ones, then fixed rules for labels, check and radio buttons, the
 * table and the push buttons.
 */
#include "steps/step_page_style.h"

namespace {

// Turns names into a comma-separated list of QFrame id selectors, so {"a", "b"} gives "QFrame#a,
// QFrame#b" and one rule covers them all.
QString selectors(const QStringList &names)
{
    QStringList out;
    for (const QString &name : names)
        out.append(QStringLiteral("QFrame#") + name);
    return out.join(QStringLiteral(", "));
}

} // namespace

QString stepPageStyle(const QStringList &framed, const QStringList &plain)
{
    QString style =
        selectors(framed) +
        QStringLiteral(" { background: transparent; border: 1px solid #4b5766; border-radius: 4px; }");
    // Skipped when the list is empty, so no rule without a selector is added.
    if (!plain.isEmpty())
        style += selectors(plain) + QStringLiteral(" { background: transparent; border: none; }");
    style += QStringLiteral(
        "QLabel, QCheckBox, QRadioButton { color: #d8e2ec; background: transparent; border: none; }"
        "QLabel:disabled, QCheckBox:disabled, QRadioButton:disabled { color: #7d8894; }"
        "QRadioButton::indicator { width: 9px; height: 9px; border: 1px solid #9aa6b2; border-radius: 5px; "
        "background: #1b2026; }"
        "QRadioButton::indicator:checked { background: #ffd27a; border-color: #ffd27a; }"
        "QTableWidget { color: #102030; background: #f4f6f8; gridline-color: #9aa6b2; }"
        "QPushButton { color: #e8eef4; background: qlineargradient(x1:0, y1:0, x2:0, y2:1, "
        "stop:0 #4b5766, stop:1 #36404b); border: 1px solid #141a20; border-radius: 3px; padding: 2px 4px; }"
        "QPushButton:hover { background: #56657a; }"
        "QPushButton:pressed { background: #2c343e; }"
        "QPushButton:disabled { color: #7d8894; background: #2c343e; }");
    return style;
}
