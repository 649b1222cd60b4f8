#include "fields/NearField.h"

#include "engine/Configuration.h"
#include "platform/FileIO.h"

void RunEField(int& iFileCurrent, int& iFileEField, WireList*, ConnectList*, GNDConnectList*, TransLineList*) {
    FileClose(iFileCurrent);
    FileClose(iFileEField);
    iFileCurrent = -1;
    iFileEField = -1;
    EMSetup::Config.EFieldComputed = false;
}
