# Reliability under faults: power cuts during the programs' writes, a misbehaving receiver, and
# hostile settings files.
# The two writers' cuts run as tests of their own.
trovenix_add_test(TestProgramPowerCut LIBS trovenix_launcher trovenix_configurator
                  FUNCTIONS launcherCloseKeepsEveryKeyWhole configuratorSaveKeepsTheWholeFile)
trovenix_add_test(TestReceiverFaults LIBS trovenix_settings PROGRAMS TROVENIX_LAUNCHER_PATH=Trovenix)
trovenix_add_test(TestHostileSettings LIBS trovenix_launcher trovenix_configurator)
