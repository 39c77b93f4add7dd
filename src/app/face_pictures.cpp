#include "app/face_pictures.h"

#include <QLinearGradient>
#include <QPainter>

void InstrumentFace::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const int W = width();
    const int H = height();
    QLinearGradient face(0, 0, 0, H);
    face.setColorAt(0.0, QColor(0x3a, 0x44, 0x50));
    face.setColorAt(0.5, QColor(0x2c, 0x34, 0x3e));
    face.setColorAt(1.0, QColor(0x22, 0x29, 0x31));
    p.fillRect(rect(), face);

    // Header band behind the system buttons, footer band behind the status bar.
    const int header = int(0.078 * H);
    QLinearGradient band(0, 0, 0, header);
    band.setColorAt(0.0, QColor(0x4b, 0x57, 0x66));
    band.setColorAt(1.0, QColor(0x33, 0x3c, 0x47));
    p.fillRect(QRect(0, 0, W, header), band);
    p.setPen(QColor(0x16, 0x1b, 0x21));
    p.drawLine(0, header, W, header);
    const int footer = int(0.958 * H);
    p.fillRect(QRect(0, footer, W, H - footer), QColor(0x1b, 0x20, 0x26));
    p.setPen(QColor(0x4b, 0x57, 0x66));
    p.drawLine(0, footer, W, footer);

    // A recessed plate behind the front panel (plots, knob, displays, switches and lamps).
    const QRect plate(int(0.004 * W), int(0.085 * H), int(0.672 * W), int(0.87 * H));
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x14, 0x18, 0x1d), 2));
    p.setBrush(QColor(0x26, 0x2d, 0x36));
    p.drawRoundedRect(plate, 6, 6);
}

QString pageBackgroundStyle(const QString &objectName)
{
    return QStringLiteral("QFrame#%1 { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #34404d, "
                          "stop:1 #262e37); border: 2px solid #141a20; border-radius: 6px; }")
        .arg(objectName);
}

QString pageTabStyle(bool current)
{
    return current
               ? QStringLiteral("QLabel { color: #ffd27a; font-weight: bold; background: #3f4c5b; "
                                "border: 1px solid #141a20; border-bottom: 2px solid #ffb000; }")
               : QStringLiteral("QLabel { color: #c8d2dc; background: #2a323c; border: 1px solid #141a20; }");
}

QByteArray systemButtonPicture(int index)
{
    static const char *const icons[] = {
        // configuration: a gear
        R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24"><g fill="none" stroke="#e8eef4" stroke-width="2">
           <circle cx="12" cy="12" r="3.5"/><path d="M12 2v3M12 19v3M2 12h3M19 12h3M4.9 4.9l2.1 2.1M17 17l2.1 2.1M4.9 19.1L7 17M17 7l2.1-2.1"/></g></svg>)",
        // battery
        R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24"><rect x="2" y="7" width="18" height="10" rx="1.5" fill="none" stroke="#e8eef4" stroke-width="2"/>
           <rect x="20" y="10" width="2.5" height="4" fill="#e8eef4"/><rect x="4" y="9" width="9" height="6" fill="#7ee08a"/></svg>)",
        // save: a disk
        R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24"><path d="M3 3h15l3 3v15H3z" fill="none" stroke="#e8eef4" stroke-width="2"/>
           <rect x="7" y="3" width="9" height="6" fill="#e8eef4"/><rect x="6" y="13" width="12" height="6" fill="none" stroke="#e8eef4" stroke-width="1.5"/></svg>)",
        // open: a folder
        R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24"><path d="M2 6h7l2 2h11v12H2z" fill="none" stroke="#e8eef4" stroke-width="2"/>
           <path d="M2 11h20" stroke="#ffd27a" stroke-width="2"/></svg>)",
        // help: a question mark in a ring
        R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24"><circle cx="12" cy="12" r="10" fill="none" stroke="#e8eef4" stroke-width="2"/>
           <path d="M9 9.5a3 3 0 1 1 4 2.8c-.8.4-1 1-1 1.7v1" fill="none" stroke="#e8eef4" stroke-width="2"/><circle cx="12" cy="18" r="1.2" fill="#e8eef4"/></svg>)",
    };
    return index >= 0 && index < 5 ? QByteArray(icons[index]) : QByteArray();
}
