/*
 * Lays out a grid with a caption, an on/off check box, six labelled connection fields and a
 * password hint. load copies a ServerSettings into the widgets and settings() reads them back.
 * enableFields enables the six fields only while the check box is checked. The labels stay empty
 * until ChangeLanguage sets every visible text, so that call must follow construction.
 */
#include "app/records_server_panel.h"

#include "common/language.h"
#include "common/texts.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QSysInfo>

RecordsServerPanel::RecordsServerPanel(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("PanelRecordsServer"));
    setFrameShape(QFrame::StyledPanel);
    m_caption = new QLabel(this);
    m_caption->setObjectName(QStringLiteral("LabelRecordsServer"));
    m_caption->setStyleSheet(QStringLiteral("font-weight: bold;"));
    m_enabled = new QCheckBox(this);
    m_enabled->setObjectName(QStringLiteral("CheckBoxRecordsServer"));
    const auto edit = [this](const char *name) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        return e;
    };
    m_service = edit("EditServerService");
    m_host = edit("EditServerHost");
    m_port = new QSpinBox(this);
    m_port->setObjectName(QStringLiteral("SpinServerPort"));
    // 0 is the minimum and shows as the special text set in ChangeLanguage. A stored Port of 0
    // shows "default", and settings() returns 0 for it.
    m_port->setRange(0, 65535);
    m_database = edit("EditServerDatabase");
    m_user = edit("EditServerUser");
    m_station = edit("EditServerStation");
    // Shown only while the field is empty; settings() still returns an empty station, not the host
    // name.
    m_station->setPlaceholderText(QSysInfo::machineHostName());
    m_passwordHint = new QLabel(this);
    m_passwordHint->setObjectName(QStringLiteral("LabelServerPassword"));
    m_passwordHint->setWordWrap(true);

    auto *grid = new QGridLayout(this);
    grid->addWidget(m_caption, 0, 0, 1, 2);
    grid->addWidget(m_enabled, 1, 0, 1, 2);
    // The same order as the labels in ChangeLanguage: Service goes on row 2 and Station on row 7,
    // so the hint takes row 8.
    QWidget *fields[6] = {m_service, m_host, m_port, m_database, m_user, m_station};
    for (int i = 0; i < 6; ++i) {
        m_labels[i] = new QLabel(this);
        grid->addWidget(m_labels[i], 2 + i, 0);
        grid->addWidget(fields[i], 2 + i, 1);
    }
    grid->addWidget(m_passwordHint, 8, 0, 1, 2);
    connect(m_enabled, &QCheckBox::toggled, this, &RecordsServerPanel::enableFields);
    // The check box starts unchecked, so this first call disables the fields until the box is
    // checked or load turns it on.
    enableFields();
}

void RecordsServerPanel::load(const delivery::ServerSettings &settings)
{
    m_enabled->setChecked(settings.Enabled);
    m_service->setText(settings.Service);
    m_host->setText(settings.Host);
    m_port->setValue(settings.Port);
    m_database->setText(settings.Database);
    m_user->setText(settings.User);
    m_station->setText(settings.Station);
    // setChecked emits toggled only when the state changes, so this call keeps the fields in step
    // even when the loaded state equals the current one.
    enableFields();
}

delivery::ServerSettings RecordsServerPanel::settings() const
{
    delivery::ServerSettings s;
    s.Enabled = m_enabled->isChecked();
    // Surrounding spaces are dropped, so "  db1 " is returned as "db1". The port is taken as it
    // is.
    s.Service = m_service->text().trimmed();
    s.Host = m_host->text().trimmed();
    s.Port = m_port->value();
    s.Database = m_database->text().trimmed();
    s.User = m_user->text().trimmed();
    s.Station = m_station->text().trimmed();
    return s;
}

void RecordsServerPanel::enableFields()
{
    const bool on = m_enabled->isChecked();
    for (QWidget *w :
         std::initializer_list<QWidget *>{m_service, m_host, m_port, m_database, m_user, m_station})
        w->setEnabled(on);
}

void RecordsServerPanel::ChangeLanguage(int language)
{
    m_caption->setText(TextsIn(language).translate("RecordsServerPanel", "Records server (PostgreSQL)"));
    m_enabled->setText(
        TextsIn(language).translate("RecordsServerPanel", "Deliver the records to the server"));
    const QString labels[6] = {TextsIn(language).translate("RecordsServerPanel", "Service"),
                               TextsIn(language).translate("RecordsServerPanel", "Host"),
                               TextsIn(language).translate("RecordsServerPanel", "Port"),
                               TextsIn(language).translate("RecordsServerPanel", "Database"),
                               TextsIn(language).translate("RecordsServerPanel", "User"),
                               TextsIn(language).translate("RecordsServerPanel", "Station")};
    for (int i = 0; i < 6; ++i)
        m_labels[i]->setText(labels[i]);
    // Replaces the display of the minimum value 0.
    m_port->setSpecialValueText(TextsIn(language).translate("RecordsServerPanel", "default"));
    m_passwordHint->setText(TextsIn(language).translate(
        "RecordsServerPanel", "The password comes from libpq's password file (~/.pgpass)."));
}
