# Each window of both programs read through the accessibility bus as a screen reader reads it.
foreach(window configurator program-dialog receiver-check chooser trayless)
    trovenix_add_desktop_check(TestAccessibleNames_${window}
        COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/accessibility.sh ${window} $<TARGET_FILE:trovenix_konfigurator>
                $<TARGET_FILE:Trovenix>
                $<TARGET_FILE:RunPtyReceiver>)
endforeach()

# The configurator, its program dialog and its receiver check used with the real screen reader, Orca,
# from the keyboard alone: what Orca says at each step.
trovenix_add_desktop_check(TestScreenReaderOrca
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/screen-reader.sh $<TARGET_FILE:trovenix_konfigurator>
            $<TARGET_FILE:RunPtyReceiver>
    TIMEOUT 300)
