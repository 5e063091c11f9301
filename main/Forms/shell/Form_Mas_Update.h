#pragma once
// The loaded revisions of the service-code table, with the deletion of one revision.

#include <QWidget>

class QPushButton;
class QTableWidget;

class TFormMasUpdate : public QWidget {
    Q_OBJECT
public:
    explicit TFormMasUpdate(QWidget* owner = nullptr);
    ~TFormMasUpdate() override;

    QTableWidget* StringGridEx1 = nullptr;
    QPushButton* plButton1 = nullptr;
    QPushButton* btnCancel = nullptr;

    void LoadHistory();
    void plButton1Click();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
};

extern TFormMasUpdate* FormMasUpdate;
