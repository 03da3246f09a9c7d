// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Teclado.h"

#include <QKeyEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

// The key-to-byte rule and Enter on a button, as the original platform's controls take keys.
class PruebaTeclado : public QObject {
    Q_OBJECT
private slots:
    void caracterTecleado_data();
    void caracterTecleado();
    void enterPulsaBoton();
};

// The expected value is a byte from 0 to 255, or -1 when the key types no character.
void PruebaTeclado::caracterTecleado_data() {
    QTest::addColumn<int>("tecla");
    QTest::addColumn<int>("modificadores");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<int>("caracter");
    QTest::newRow("letra") << int(Qt::Key_A) << 0 << "a" << int('a');
    QTest::newRow("mayúscula") << int(Qt::Key_A) << int(Qt::ShiftModifier) << "A" << int('A');
    QTest::newRow("eñe, un byte de Windows-1252") << int(Qt::Key_Ntilde) << 0 << QString::fromUtf8("ñ") << 0xF1;
    // U+20AC is byte 0x80 in Windows-1252. The result has to be 128, not the negative number a
    // signed char would give.
    QTest::newRow("euro") << int(Qt::Key_unknown) << 0 << QString::fromUtf8("€") << 0x80;
    QTest::newRow("fuera de Windows-1252") << int(Qt::Key_unknown) << 0 << QString::fromUtf8("Ω") << int('?');
    QTest::newRow("Intro") << int(Qt::Key_Return) << 0 << "\r" << 13;
    QTest::newRow("Intro del teclado numérico") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << "\r" << 13;
    // Ctrl turns the 13 of Enter into 10 although the event's text is still a carriage return.
    QTest::newRow("Ctrl+Intro") << int(Qt::Key_Return) << int(Qt::ControlModifier) << "\r" << 10;
    QTest::newRow("retroceso") << int(Qt::Key_Backspace) << 0 << "\b" << 8;
    QTest::newRow("escape") << int(Qt::Key_Escape) << 0 << "\x1b" << 27;
    QTest::newRow("espacio") << int(Qt::Key_Space) << 0 << " " << int(' ');
    // Tab, Delete and Alt with a letter carry text and still count as no character, so the text
    // alone does not decide.
    QTest::newRow("tabulador") << int(Qt::Key_Tab) << 0 << "\t" << -1;
    QTest::newRow("suprimir") << int(Qt::Key_Delete) << 0 << "\x7f" << -1;
    QTest::newRow("tecla de acceso") << int(Qt::Key_A) << int(Qt::AltModifier) << "a" << -1;
    QTest::newRow("sin texto") << int(Qt::Key_Left) << 0 << "" << -1;
}

void PruebaTeclado::caracterTecleado() {
    QFETCH(int, tecla);
    QFETCH(int, modificadores);
    QFETCH(QString, texto);
    QFETCH(int, caracter);
    // The event is built by hand, so the rule is tested without a widget or focus.
    const QKeyEvent evento(QEvent::KeyPress, tecla, static_cast<Qt::KeyboardModifiers>(modificadores), texto);
    QCOMPARE(CaracterTecleado(&evento), caracter);
}

void PruebaTeclado::enterPulsaBoton() {
    QPushButton boton(QStringLiteral("&Añadir"));
    // With autoDefault on, QPushButton clicks on Enter by itself, and the test would pass without
    // EnterPulsaBoton.
    boton.setAutoDefault(false);
    EnterPulsaBoton(&boton);
    QSignalSpy pulsado(&boton, &QPushButton::clicked);
    QTest::keyClick(&boton, Qt::Key_Return);
    QCOMPARE(pulsado.count(), 1);
    QTest::keyClick(&boton, Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(pulsado.count(), 2);
    // Neither Shift+Enter nor a letter clicks, so the count stays at 2.
    QTest::keyClick(&boton, Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClick(&boton, Qt::Key_A);
    QCOMPARE(pulsado.count(), 2);
    boton.setEnabled(false);
    QTest::keyClick(&boton, Qt::Key_Return);
    QCOMPARE(pulsado.count(), 2);
}

// A QPushButton needs a full QApplication.
QTEST_MAIN(PruebaTeclado)
#include "tst_teclado.moc"
