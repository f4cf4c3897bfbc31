# cmake -DBUILD_DIR=... -DPREFIX=... -DAPP_ID=... -P check_install.cmake
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
                RESULT_VARIABLE installed OUTPUT_QUIET)
if(NOT installed EQUAL 0)
    message(FATAL_ERROR "cmake --install failed")
endif()

set(desktop ${PREFIX}/share/applications/${APP_ID}.desktop)
foreach(path bin/sepal share/applications/${APP_ID}.desktop share/metainfo/${APP_ID}.metainfo.xml
        share/icons/hicolor/scalable/apps/${APP_ID}.svg bin/sepal-cli share/man/man1/sepal.1.gz
        share/man/man1/sepal-cli.1.gz share/bash-completion/completions/sepal-cli
        share/zsh/vendor-completions/_sepal-cli share/fish/vendor_completions.d/sepal-cli.fish)
    if(NOT EXISTS ${PREFIX}/${path})
        message(FATAL_ERROR "not installed: ${path}")
    endif()
endforeach()

# Each size's folder holds a PNG of that size: the width and height stand in the IHDR chunk.
foreach(size 16 24 32 48 64 128 256 512)
    set(icon ${PREFIX}/share/icons/hicolor/${size}x${size}/apps/${APP_ID}.png)
    if(NOT EXISTS ${icon})
        message(FATAL_ERROR "no ${size} px icon")
    endif()
    file(READ ${icon} header LIMIT 24 HEX)
    string(SUBSTRING "${header}" 32 16 dimensions)
    math(EXPR expected "${size}" OUTPUT_FORMAT HEXADECIMAL)
    string(REPLACE "0x" "" expected ${expected})
    string(LENGTH ${expected} digits)
    math(EXPR padding "8 - ${digits}")
    string(REPEAT "0" ${padding} zeros)
    if(NOT dimensions STREQUAL "${zeros}${expected}${zeros}${expected}")
        message(FATAL_ERROR "the ${size} px icon is not ${size} x ${size}: ${dimensions}")
    endif()
endforeach()

# The menu entry starts the installed program and names the installed icon.
file(READ ${desktop} content)
foreach(wanted "Exec=sepal" "Icon=${APP_ID}" "StartupWMClass=sepal" "Categories=Utility;Security;")
    string(FIND "\n${content}" "\n${wanted}\n" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "${desktop} lacks ${wanted}")
    endif()
endforeach()

execute_process(COMMAND ${PREFIX}/bin/sepal --version OUTPUT_VARIABLE version RESULT_VARIABLE ran)
if(NOT ran EQUAL 0 OR NOT version MATCHES "^sepal [0-9]+\\.[0-9]+\\.[0-9]+\\+[0-9]+\n$")
    message(FATAL_ERROR "installed sepal --version gave ${ran}: ${version}")
endif()
