#pragma once

#include <QtCore/QMetaType>
#include <QtCore/QString>

// One choice offered by the launcher: the text shown and scored against the
// typed query, up to two tags drawn as pills at the right, a smaller line of
// description, and the response sent when it is chosen. A plain value.
struct OptionData {
    OptionData() = default;
    // The text is also the response.
    OptionData(QString text)
        : text(text)
        , response(std::move(text))
    {
    }
    OptionData(QString text, QString description)
        : text(text)
        , description(std::move(description))
        , response(std::move(text))
    {
    }

    QString text;
    QString primary_tag;
    QString secondary_tag;
    QString description;
    // Empty: the response is the text.
    QString response;
};

Q_DECLARE_METATYPE(OptionData)
