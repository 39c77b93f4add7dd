#pragma once
// The report's preview: its pages one at a time, as they will print, with page turning, zoom and
// Print. The report is laid out before the window opens (on a worker: a day of samples is thousands
// of pages), so turning a page draws only that page's rows and the window never waits on the rest.

#include "query/query_report.h"

#include <QDialog>
#include <memory>

class QLabel;
class QPushButton;
class QScrollArea;

namespace query {

class ReportPreview : public QDialog
{
    Q_OBJECT

public:
    ReportPreview(std::shared_ptr<const ReportDocument> document, const QString &title, int language,
                  QWidget *parent = nullptr);

    int page() const { return m_page; }
    int pageCount() const { return m_document->pageCount(); }
    // Shows page `page` (from 0), kept within the report.
    void showPage(int page);
    // The page's picture as shown.
    QImage shownPage() const;

signals:
    // Print was pressed: the opener prints the report.
    void printRequested();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setZoom(qreal zoom);
    void drawPage();

    std::shared_ptr<const ReportDocument> m_document;
    int m_language;
    int m_page = 0;
    qreal m_zoom = 1.0; // 1: the page as wide as the window
    QScrollArea *m_area;
    QLabel *m_sheet;
    QLabel *m_pageText;
    QPushButton *m_previous;
    QPushButton *m_next;
};

} // namespace query
