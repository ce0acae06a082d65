# What is said to the receiver, apart from any port: the forms of a stored command, the sentences'
# checksums and the catalogue of commands.
foreach(name TestSentenceChecksum)
    trovenix_add_test(${name} SOURCES receiver/${name}.cpp LIBS trovenix_receiver)
endforeach()
