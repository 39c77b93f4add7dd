#include "app/records_server_status.h"

#include "common/language.h"
#include "common/texts.h"
#include "records/data_module.h"

RecordsServerStatus::RecordsServerStatus(TDataModule1 &dataModule, QWidget *parent)
    : QLabel(parent), m_data(dataModule)
{
    setObjectName(QStringLiteral("LabelStatusBarRecordsServer"));
    setStyleSheet(QStringLiteral("color: #d8e2ec;"));
}

RecordsServerStatus::~RecordsServerStatus() = default;

void RecordsServerStatus::apply(const delivery::ServerSettings &settings)
{
    // With the server off the record files are left exactly as they were.
    m_data.setIdentifiesFiles(settings.Enabled);
    if (settings == m_settings && (m_delivery != nullptr) == settings.Enabled)
        return;
    m_settings = settings;
    m_delivery.reset();
    clear();
    if (!settings.Enabled)
        return;
    m_delivery = std::make_unique<delivery::RecordDelivery>(settings, m_data.programFolder());
    connect(&m_data, &TDataModule1::rowsStored, m_delivery.get(), &delivery::RecordDelivery::rowsStored);
    connect(m_delivery.get(), &delivery::RecordDelivery::stateChanged, this,
            [this](delivery::ServerState state, qint64 waiting) { show(state, waiting); });
    show(delivery::ServerState::Connecting, 0);
    m_delivery->start();
}

void RecordsServerStatus::ChangeLanguage(int language)
{
    m_language = language;
    if (m_delivery != nullptr)
        show(m_delivery->state(), m_delivery->waiting());
}

QString RecordsServerStatus::stateText(delivery::ServerState state, qint64 waiting, int language)
{
    // Short: the status bar shares its row with the link's state and the run gauge.
    switch (state) {
    case delivery::ServerState::Connecting:
        return TextsIn(language).translate("RecordsServerStatus", "Server: connecting");
    case delivery::ServerState::Online:
        return waiting == 0 ? TextsIn(language).translate("RecordsServerStatus", "Server: online")
                            : TextsIn(language)
                                  .translate("RecordsServerStatus", "Server: online, %1 waiting")
                                  .arg(waiting);
    case delivery::ServerState::Offline:
        return TextsIn(language).translate("RecordsServerStatus", "Server: offline, %1 waiting").arg(waiting);
    }
    return {};
}

void RecordsServerStatus::show(delivery::ServerState state, qint64 waiting)
{
    setText(stateText(state, waiting, m_language));
    // The whole story in the tooltip: which server, and why it is offline.
    QString tip = TextsIn(m_language)
                      .translate("RecordsServerStatus", "Records server (PostgreSQL), station %1")
                      .arg(m_settings.stationName());
    if (state == delivery::ServerState::Offline && m_delivery != nullptr &&
        !m_delivery->lastError().isEmpty())
        tip += u'\n' + m_delivery->lastError();
    setToolTip(tip);
    setStyleSheet(state == delivery::ServerState::Offline ? QStringLiteral("color: #ffb347;")
                                                          : QStringLiteral("color: #d8e2ec;"));
    adjustSize();
}
