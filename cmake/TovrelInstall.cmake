# The program folder, as the install prefix: the programs, our shared
# libraries (found through $ORIGIN), and the folders they read beside
# themselves. The update package (update_package) is the same tree.
# config/interface.ini is a machine's local override and never installed.
foreach(program TovrelStudent updater faultcourier)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION .)
  endif()
endforeach()
# Linked libraries and the noise engine that the client loads by name.
foreach(lib kxHttps kxAudio VdGUI tovrelrtc TwirlingCapture nama SingleChannelEngine)
  if(TARGET ${lib})
    install(TARGETS ${lib} LIBRARY DESTINATION .)
  endif()
endforeach()
# Res/ (installed themes), sound/, fonts/ (the fontconfig file that
# FONTCONFIG_FILE names), FuAssets/ (the face effect's bundle), config/.
foreach(folder Res sound fonts FuAssets)
  install(DIRECTORY ${CMAKE_BINARY_DIR}/bin/${folder} DESTINATION . OPTIONAL)
endforeach()
install(DIRECTORY ${CMAKE_BINARY_DIR}/bin/config DESTINATION . OPTIONAL
        PATTERN interface.ini EXCLUDE)
