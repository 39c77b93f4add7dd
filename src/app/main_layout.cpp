// The main window's layout: every region is placed in proportion to the window, so that the
// instrument face keeps its shape at any size. The shell places its own regions and the front
// panel and the pages by pointer; each of them places what is inside it.

#include "app/main_form.h"
#include "app/records_server_status.h"

#include "panel/front_panel.h"
#include "widgets/image_button.h"
#include "widgets/page.h"

#include <QFrame>
#include <QLabel>
#include <QResizeEvent>
#include <cmath>

namespace {

// Rounded to the nearest integer, ties to even.
int px(double value)
{
    return int(std::nearbyint(value));
}

// The page area, in fractions of the window: every page and its background.
constexpr double kPageLeft = 0.682, kPageTop = 0.085, kPageWidth = 480.0 / 1530, kPageHeight = 917.0 / 1055;
// The page tabs: left and width; all at 0.1 H, 0.029 H tall.
constexpr double kTabs[3][2] = {{0.685, 0.085}, {0.773, 0.06}, {0.837, 0.086}};
constexpr double kSystemButtonLefts[] = {0.02, 0.16, 0.3, 0.44, 0.58};
// The status bar labels, placed at a point and sized by their text.
constexpr double kStatusLefts[] = {0.026, 0.284, 0.44};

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
    m_lastLayoutSize = size;
    setUpdatesEnabled(true);
}

void TMainForm::placeRegions(int W, int H)
{
    if (m_frontPanel == nullptr)
        return;
    m_frontPanel->layoutRegions(W, H);
    const QRect pageArea(px(kPageLeft * W), px(kPageTop * H), px(kPageWidth * W), px(kPageHeight * H));
    for (int p = 0; p < m_pages.size(); ++p) {
        m_pageBackgrounds[p]->setGeometry(pageArea);
        m_pages[p]->setGeometry(pageArea);
        m_pages[p]->layoutPage(W, H);
        m_pageTabs[p]->setGeometry(px(kTabs[p][0] * W), px(0.1 * H), px(kTabs[p][1] * W), px(0.029 * H));
    }
    m_gaugePanel->setGeometry(px(0.698 * W), px(0.9615 * H), px(0.28 * W), px(0.028 * H));
    for (int i = 0; i < 3; ++i) {
        QLabel *label = QList<QLabel *>{m_statusModel, m_statusSystem, m_statusComm}.at(i);
        label->adjustSize();
        label->move(px(kStatusLefts[i] * W), px(0.967 * H));
    }
    if (m_statusRecordsServer != nullptr) {
        // Up to the run gauge; the tooltip has what does not fit.
        m_statusRecordsServer->setMaximumWidth(px(0.134 * W));
        m_statusRecordsServer->adjustSize();
        m_statusRecordsServer->move(px(0.56 * W), px(0.967 * H));
    }
    const int buttonHeight = px(0.063 * H);
    for (int i = 0; i < 5; ++i)
        m_systemButtons[i]->setGeometry(px(kSystemButtonLefts[i] * W), px(0.007 * H),
                                        px(buttonHeight * 189.0 / 73), buttonHeight);
}
