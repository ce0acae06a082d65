# Reliability under faults: power cuts during the programs' writes, a misbehaving receiver, and
# hostile settings files.
# The two writers' cuts run as tests of their own.
trovenix_add_test(TestProgramPowerCut SOURCES settings/TestProgramPowerCut.cpp
                  LIBS trovenix_launcher trovenix_configurator
                  FUNCTIONS launcherCloseKeepsEveryKeyWhole configuratorSaveKeepsTheWholeFile)
trovenix_add_test(TestReceiverFaults SOURCES receiver/TestReceiverFaults.cpp LIBS trovenix_settings
                  PROGRAMS TROVENIX_LAUNCHER_PATH=Trovenix)
trovenix_add_test(TestHostileSettings SOURCES settings/TestHostileSettings.cpp
                  LIBS trovenix_launcher trovenix_configurator)
