/*
 * Builds a 0..100 progress bar inside the given panel and drives it from a fraction. The
 * constructor fills the panel with the bar through a margin-free layout, hides the panel and sets
 * the English text. ChangeLanguage replaces the text format, and SetGaugeProgressPara converts the
 * fraction through percentOf and shows or hides the panel.
 */
#include "runview/program_run_gauge.h"

#include "common/language.h"
#include "common/texts.h"

#include <QHBoxLayout>
#include <QProgressBar>
#include <QWidget>

#include <algorithm>
#include <cmath>

ProgramRunGauge::ProgramRunGauge(QWidget *panel, QObject *parent) : QObject(parent), m_panel(panel)
{
    m_gauge = new QProgressBar(panel);
    m_gauge->setObjectName(QStringLiteral("bsSkinGaugeProgramRun"));
    m_gauge->setRange(0, 100);
    m_gauge->setValue(0);
    m_gauge->setTextVisible(true);
    m_gauge->setAlignment(Qt::AlignCenter);
    m_gauge->setStyleSheet(QStringLiteral(
        "QProgressBar { color: #e8eef4; background: #1b2026; border: 1px solid #141a20; border-radius: 3px; }"
        "QProgressBar::chunk { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #4fa3e0, "
        "stop:1 #2c6ea8); }"));
    auto *layout = new QHBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_gauge);
    panel->hide();
    ChangeLanguage(LangEnglish);
}

void ProgramRunGauge::ChangeLanguage(int language)
{
    m_gauge->setFormat(TextsIn(language).translate("ProgramRunGauge", "Running  %p%"));
}

int ProgramRunGauge::percentOf(double fraction)
{
    // Infinities go to the nearer end (+inf shows 100, -inf 0); NaN compares false, so it shows 0.
    if (!std::isfinite(fraction))
        return fraction > 0 ? 100 : 0;
    // Held in range before the conversion, so a wild fraction cannot overflow the integer.
    const double percent = std::trunc(fraction * 100.0 + 0.5);
    // Example: 0.456 gives trunc(46.1) = 46; 1.2 gives 120, clamped to 100.
    return int(std::clamp(percent, 0.0, 100.0));
}

void ProgramRunGauge::SetGaugeProgressPara(bool visible, double fraction)
{
    m_gauge->setValue(percentOf(fraction));
    m_panel->setVisible(visible);
}
