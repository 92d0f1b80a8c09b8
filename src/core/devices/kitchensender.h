#pragma once
// The kitchen-ticket sender: owns the kitchen printer's port for one send and
// sends a prepared ticket file to it. The printer is this machine's kitchen
// target: a serial device run at 9600 baud, 8 data bits, no parity, one stop
// bit, no handshaking, or a raw network printer "host:port".
//
// The sender is a helper object without a window; the caller creates it, runs
// Button1Click and destroys it.
#include <QObject>
#include <QString>

class QSerialPort;

class Tform_com : public QObject {
    Q_OBJECT
public:
    // An empty target means this machine's kitchen target (devices::kitchenTarget(),
    // read from the settings: build the sender on the user-interface thread
    // or give it the target).
    explicit Tform_com(const QString& target = QString(), QObject* parent = nullptr);
    ~Tform_com() override;

    // Sends the printer initialisation (1B 40, then 1B 7A 01 twice) and the
    // lines of the ticket file, each followed by CR LF, up to the line
    // "##########" (not sent). A machine without a kitchen printer (empty
    // target) sends nothing and that is no error. False with *error when the
    // ticket file cannot be read, the port cannot be opened, or the printer
    // does not take the bytes within the printer time-out.
    bool Button1Click(QString* error = nullptr);
    // The same for the contents of a ticket file already read.
    bool sendTicket(const QByteArray& fileContents, QString* error = nullptr);

    // The ticket file (default "cd.txt" in the current directory).
    void setTicketFile(const QString& path) { ticketFile_ = path; }

    // The bytes sent for a ticket file's contents.
    static QByteArray ticketBytes(const QByteArray& fileContents);

private:
    QSerialPort* MSComm1 = nullptr;
    QString target_;
    QString ticketFile_;
};
