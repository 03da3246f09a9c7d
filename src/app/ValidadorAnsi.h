#pragma once

#include <QValidator>

// Refuses text that Windows-1252 cannot hold, so what the user types is stored unchanged.
class ValidadorAnsi : public QValidator {
    Q_OBJECT
public:
    explicit ValidadorAnsi(QObject* parent = nullptr) : QValidator(parent) {}
    State validate(QString& texto, int& pos) const override;
};
