#pragma once
// ProgramRunGauge: the run gauge at the foot of the main window, shared by the scan, the list
// program and the automatic test. It fills the panel PanelProgramRunGuage with the progress bar
// bsSkinGaugeProgramRun (0 .. 100, "Running  " in the language and the percentage); the panel is
// hidden until a run shows it.

#include <QObject>

class QProgressBar;
class QWidget;

class ProgramRunGauge : public QObject
{
    Q_OBJECT

public:
    // `panel` is PanelProgramRunGuage; the gauge becomes its only content.
    explicit ProgramRunGauge(QWidget *panel, QObject *parent = nullptr);

    // Shows or hides the gauge panel and sets the gauge to the integer part of
    // fraction × 100 + 0.5, held within 0 .. 100 (a fraction that is not a number shows 0).
    void SetGaugeProgressPara(bool visible, double fraction);

    // The percentage a fraction shows.
    static int percentOf(double fraction);

    // The words before the percentage follow the main window's language (English until told).
    void ChangeLanguage(int language);

    QWidget *panel() const { return m_panel; }
    QProgressBar *gauge() const { return m_gauge; }

private:
    QWidget *m_panel;
    QProgressBar *m_gauge;
};
