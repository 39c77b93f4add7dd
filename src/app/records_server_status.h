#pragma once
// The records server in the main window: owns the delivery of the stored records to the server
// (RecordDelivery, on a thread of its own) while the configuration has the server on, and shows
// its state and the rows waiting in the status bar. With the server off there is no delivery, no
// connection and no text.

#include "delivery/record_delivery.h"
#include "delivery/server_settings.h"

#include <QLabel>
#include <memory>

class TDataModule1;

class RecordsServerStatus : public QLabel
{
    Q_OBJECT

public:
    RecordsServerStatus(TDataModule1 &dataModule, QWidget *parent = nullptr);
    ~RecordsServerStatus() override;

    // Takes the settings of the RecordsServer section: a change starts the delivery anew.
    void apply(const delivery::ServerSettings &settings);
    void ChangeLanguage(int language);
    delivery::RecordDelivery *delivery() const { return m_delivery.get(); }

    // The text for a state, waiting rows and language (empty for a server that is off).
    static QString stateText(delivery::ServerState state, qint64 waiting, int language);

private:
    void show(delivery::ServerState state, qint64 waiting);

    TDataModule1 &m_data;
    delivery::ServerSettings m_settings;
    std::unique_ptr<delivery::RecordDelivery> m_delivery;
    int m_language = 0;
};
