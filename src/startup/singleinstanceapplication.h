#pragma once

#include <QtCore/QFlags>
#include <QtWidgets/QApplication>

class InstanceChannel;

// The program's QApplication, kept to one primary instance per user. The
// first process becomes the primary instance and receives the messages of the
// processes started after it, which are secondary: they may send one message
// and then end. The decision is made once, in the constructor.
//
// Built once by main; GUI thread only.
class SingleInstanceApplication : public QApplication {
    Q_OBJECT

public:
    enum class Mode {
        User = 0x1, // one primary instance per user
    };
    Q_DECLARE_FLAGS(Options, Mode)

    // With allow_secondary false a secondary process ends at once with exit
    // code 0. timeout_ms bounds how long a secondary waits for the primary to
    // accept its connection.
    SingleInstanceApplication(int& argc, char** argv, bool allow_secondary = false, Options options = Mode::User,
                              int timeout_ms = 1000);
    ~SingleInstanceApplication() override;

    bool isPrimary() const;
    bool isSecondary() const;

    // Sends the UTF-8 working folder, a NUL byte and then message to the
    // primary instance. False in the primary instance and when the primary
    // cannot be reached or does not take the message within timeout_ms; the
    // reason is then in sendErrorString().
    bool sendMessage(QByteArray const& message, QString const& working_directory, int timeout_ms);
    QString sendErrorString() const;
    // In the primary instance, why later starts cannot reach it (its channel
    // could not be set up); empty when they can, and in a secondary one.
    QString channelProblem() const;

signals:
    void receivedMessage(quint32 instance_id, QByteArray message);

private:
    InstanceChannel* channel;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(SingleInstanceApplication::Options)
