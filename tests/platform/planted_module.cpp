// A module for the loader's tests, planted in folders of other owners and modes.
extern "C" int KwPlantedModuleMark() { return 1729; }
