# Assembles the program folder: run with -DPROGRAM_DIR, -DINI_TEMPLATE, -DDATA_FOLDER and
# optionally -DSEED. Never overwrites an existing nobelsa.ini or working database.
file(MAKE_DIRECTORY ${PROGRAM_DIR}/Version)
# A new data folder is the owner's only: the embedded engine checks no password, so the
# folder and file modes are all that keep other local users from the office's data.
get_filename_component(_data_parent ${PROGRAM_DIR}/${DATA_FOLDER} DIRECTORY)
foreach(_folder ${_data_parent} ${PROGRAM_DIR}/${DATA_FOLDER})
  if(NOT EXISTS ${_folder})
    file(MAKE_DIRECTORY ${_folder})
    file(CHMOD ${_folder} DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
  endif()
endforeach()
if(NOT EXISTS ${PROGRAM_DIR}/nobelsa.ini)
  file(COPY_FILE ${INI_TEMPLATE} ${PROGRAM_DIR}/nobelsa.ini)
endif()
if(DEFINED SEED AND EXISTS ${SEED})
  set(_seed ${PROGRAM_DIR}/${DATA_FOLDER}/DB_NOBELSA2006.FDB)
  set(_working ${PROGRAM_DIR}/${DATA_FOLDER}/DB_NOBELSA2012.FDB)
  # The seed is only read when the working database is created from it: refresh it while
  # no working database exists yet.
  if(NOT EXISTS ${_seed} OR (NOT EXISTS ${_working} AND ${SEED} IS_NEWER_THAN ${_seed}))
    file(COPY_FILE ${SEED} ${_seed}.tmp)
    file(RENAME ${_seed}.tmp ${_seed})
  endif()
endif()
