# The program's resources: icon 101 packed from sepal's mark by the build, the manifest and the
# version information. Expects SEPAL_VERSION ("1.0.0") and SEPAL_BUILD_NUMBER ("1").
set(SEPAL_WINDOWS_DIR ${CMAKE_CURRENT_LIST_DIR})

function(sepal_add_windows_resources target mark_dir)
    set(SEPAL_VERSION_TEXT "${SEPAL_VERSION}+${SEPAL_BUILD_NUMBER}")
    set(SEPAL_FILE_VERSION "${SEPAL_VERSION}.${SEPAL_BUILD_NUMBER}")
    string(REPLACE "." "," SEPAL_FILE_VERSION_COMMAS "${SEPAL_FILE_VERSION}")
    set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}_resources)
    set(SEPAL_ICON_FILE ${out}/sepal.ico)
    set(SEPAL_MANIFEST_FILE ${out}/sepal.manifest)

    if(NOT TARGET pack_icon)
        add_executable(pack_icon ${SEPAL_WINDOWS_DIR}/tools/pack_icon.cpp)
        if(MINGW)
            # Runs at build time, where no runtime DLL of the compiler's lies beside it.
            target_link_options(pack_icon PRIVATE -static)
        endif()
    endif()
    set(images)
    foreach(size 16 24 32 48 64 128 256)
        list(APPEND images ${mark_dir}/${size}x${size}/apps/com.lumewright.sepal.png)
    endforeach()
    set(pack_icon_command pack_icon)
    if(CMAKE_CROSSCOMPILING)
        # Under Wine with a prefix of the build tree's own, never the user's ~/.wine.
        set(pack_icon_command ${CMAKE_COMMAND} -E env WINEPREFIX=${CMAKE_BINARY_DIR}/wine-prefix
            WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=
            ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:pack_icon>)
    endif()
    add_custom_command(OUTPUT ${SEPAL_ICON_FILE}
        COMMAND ${pack_icon_command} ${SEPAL_ICON_FILE} ${images}
        DEPENDS pack_icon ${images}
        COMMENT "Packing the icon of sepal's mark")
    add_custom_target(${target}_icon DEPENDS ${SEPAL_ICON_FILE})

    configure_file(${SEPAL_WINDOWS_DIR}/sepal.manifest.in ${SEPAL_MANIFEST_FILE} @ONLY)
    configure_file(${SEPAL_WINDOWS_DIR}/sepal.rc.in ${out}/sepal.rc @ONLY)
    set_source_files_properties(${out}/sepal.rc PROPERTIES
        OBJECT_DEPENDS "${SEPAL_ICON_FILE};${SEPAL_MANIFEST_FILE}")
    target_sources(${target} PRIVATE ${out}/sepal.rc)
    add_dependencies(${target} ${target}_icon)
    if(MSVC)
        # The linker writes a manifest of its own; it takes ours in instead of a second one.
        target_sources(${target} PRIVATE ${SEPAL_MANIFEST_FILE})
        set_source_files_properties(${out}/sepal.rc PROPERTIES
            COMPILE_DEFINITIONS SEPAL_MANIFEST_BY_LINKER)
    endif()
endfunction()
