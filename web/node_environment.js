// Test programs under node see the host's environment (ORMA_SOURCE_DIR, TMPDIR) as their own.
Module.preRun = Module.preRun || [];
Module.preRun.push(() => Object.assign(ENV, process.env));
