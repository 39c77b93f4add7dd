// The main window's layout: every region is placed in proportion to the window, so that the
// instrument face keeps its shape at any size. Regions are found by name, so a region whose
// owner is not built yet is simply skipped.

#include "app/main_form.h"

#include "panel/front_panel.h"
#include "widgets/image_button.h"

#include <QLabel>
#include <QResizeEvent>
#include <cmath>

namespace {

// Rounded to the nearest integer, ties to even.
int px(double value)
{
    return int(std::nearbyint(value));
}

struct Region
{
    const char *name;
    double left, top, width, height; // fractions of W and H
};

// Regions sized in plain fractions of the window.
constexpr Region kRegions[] = {
    {"ImagePage1", 0.682, 0.085, 480.0 / 1530, 917.0 / 1055},
    {"ImagePage2", 0.682, 0.085, 480.0 / 1530, 917.0 / 1055},
    {"ImagePage3", 0.682, 0.085, 480.0 / 1530, 917.0 / 1055},
    {"LabelSelectPage1", 0.685, 0.1, 0.085, 0.029},
    {"LabelSelectPage2", 0.773, 0.1, 0.06, 0.029},
    {"LabelSelectPage3", 0.837, 0.1, 0.086, 0.029},
    {"iPlotCurrent", 0.011, 0.093, 0.321, 0.312},
    {"iPlotVRP", 0.011, 0.421, 0.321, 0.312},
    {"iKnobVCRP", 0.343, 0.093, 0.156, 0.25},
    {"LabelVCRPNotice", 0.35, 0.344, 0.146, 0.063},
    {"PanelCustomSetValueMain", 0.498, 0.275, 0.17, 0.13},
    {"PanelOperationModeMain", 0.343, 0.421, 0.16, 0.312},
    {"PanelControlStateMain", 0.011, 0.749, 0.39, 0.197},
    {"PanelHotKeyMain", 0.698, 0.15, 0.282, 0.185},
    {"PanelDynamicMain", 0.698, 0.363, 0.282, 0.3},
    {"PanelVoltageScanMain", 0.698, 0.69, 0.282, 0.24},
    {"PanelProgramSetMain", 0.696, 0.15, 0.286, 0.568},
    {"PanelProgramRunMain", 0.696, 0.75, 0.286, 0.18},
    {"PanelTestSetMain", 0.696, 0.15, 0.286, 0.563},
    {"PanelTestRunMain", 0.696, 0.746, 0.286, 0.186},
    {"PanelProgramRunGuage", 0.698, 0.9615, 0.28, 0.028},
};

// Placed at a point, sized by their text.
struct TextRegion
{
    const char *name;
    double left, top;
};
constexpr TextRegion kTextRegions[] = {
    {"LabelStatusBarModel", 0.026, 0.967}, {"LabelStatusBarSystem", 0.284, 0.967},
    {"LabelStatusBarComm", 0.44, 0.967},   {"LabelVCRPRealValue", 0.501, 0.115},
    {"LabelVCRPSetValue", 0.501, 0.187},
};

// Seven-segment displays: 0.15 W wide, 28/164 of that tall.
struct DisplayRegion
{
    const char *name;
    const char *unit; // unit label right of the display, or nullptr
    double top, unitTop;
};
constexpr DisplayRegion kDisplays[] = {
    {"iAnalogVCRPRealValue", "LabelVCRPRealUnit", 0.137, 0.146},
    {"iAnalogVCRPSetValue", "LabelVCRPSetUnit", 0.209, 0.218},
};

constexpr const char *kModeDisplays[] = {"iAnalogOperationModeCV", "iAnalogOperationModeCC",
                                         "iAnalogOperationModeCR", "iAnalogOperationModeCW"};

// Lamp columns, top to bottom; each lamp's caption is the lamp's name with "Label" for "iLed".
constexpr const char *kLampColumns[3][5] = {
    {"iLedRV", "iLedOV", "iLedOC", "iLedOP", "iLedOT"},
    {"iLedCV", "iLedCC", "iLedCR", "iLedCW", "iLedRX"},
    {"iLedTran", "iLedTrigger", "iLedSense", "iLedUnreg", "iLedTX"},
};
constexpr double kLampLefts[3] = {0.41, 0.49, 0.57};

constexpr double kSystemButtonLefts[] = {0.02, 0.16, 0.3, 0.44, 0.58};

} // namespace

void TMainForm::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    FormResize();
}

void TMainForm::FormResize()
{
    if (isMinimized())
        return;
    // Below the minimum the window snaps to it; that change brings its own resize.
    const bool narrow = width() < 788;
    const bool low = height() < 558;
    if (narrow || low) {
        resize(narrow ? 790 : width(), low ? 560 : height());
        return;
    }
    m_background->setGeometry(0, 0, width(), height() + 1);
    const QSize size = this->size();
    if (std::abs(size.width() - m_lastLayoutSize.width()) <= 2 &&
        std::abs(size.height() - m_lastLayoutSize.height()) <= 2) {
        m_lastLayoutSize = size; // small changes stretch only the background
        return;
    }
    setUpdatesEnabled(false);
    placeRegions(m_background->width(), m_background->height());
    m_frontPanel->layoutRegions();
    m_lastLayoutSize = size;
    setUpdatesEnabled(true);
}

void TMainForm::placeRegions(int W, int H)
{
    const auto find = [this](const char *name) { return findChild<QWidget *>(QLatin1String(name)); };

    for (const Region &r : kRegions) {
        if (QWidget *w = find(r.name))
            w->setGeometry(px(r.left * W), px(r.top * H), px(r.width * W), px(r.height * H));
    }
    for (const TextRegion &r : kTextRegions) {
        if (QWidget *w = find(r.name)) {
            w->adjustSize();
            w->move(px(r.left * W), px(r.top * H));
        }
    }
    const int buttonHeight = px(0.063 * H);
    for (int i = 0; i < 5; ++i)
        m_systemButtons[i]->setGeometry(px(kSystemButtonLefts[i] * W), px(0.007 * H),
                                        px(buttonHeight * 189.0 / 73), buttonHeight);

    const int displayWidth = px(0.15 * W);
    const int displayHeight = px(displayWidth * 28.0 / 164);
    for (const DisplayRegion &d : kDisplays) {
        QWidget *display = find(d.name);
        if (display == nullptr)
            continue;
        display->setGeometry(px(0.501 * W), px(d.top * H), displayWidth, displayHeight);
        if (QWidget *unit = find(d.unit)) {
            unit->adjustSize();
            unit->move(display->geometry().right() + 1 + px(0.003 * W), px(d.unitTop * H));
        }
    }
    const int modeStep = px(0.075 * H);
    for (int i = 0; i < 4; ++i) {
        if (QWidget *w = find(kModeDisplays[i]))
            w->setGeometry(px(0.501 * W), px(0.445 * H) + i * modeStep, displayWidth, displayHeight);
    }

    const int lampHeight = px(0.019 * H);
    const int lampStep = px(0.037 * H);
    for (int column = 0; column < 3; ++column) {
        for (int row = 0; row < 5; ++row) {
            QWidget *lamp = find(kLampColumns[column][row]);
            if (lamp == nullptr)
                continue;
            lamp->setGeometry(px(kLampLefts[column] * W), px(0.765 * H) + row * lampStep, 2 * lampHeight,
                              lampHeight);
            const QString caption = QString::fromLatin1(kLampColumns[column][row]).replace(0, 4, "Label");
            if (QWidget *label = findChild<QWidget *>(caption)) {
                label->adjustSize();
                label->move(lamp->geometry().right() + 1 + px(0.008 * W), lamp->y());
            }
        }
    }
}
