// The page around the program: paints the screen the program hands over into the canvas,
// passes the keys typed to the program as a terminal would send them, runs the catalogue
// editor, keeps the catalogue in the browser's storage and offers the report for download.
// Everything the program does is done by the program; this only shows and passes on.
'use strict';

(() => {
  const $ = (id) => document.getElementById(id);
  const screenBox = $('screenbox');
  const canvas = $('screen');
  const context = canvas.getContext('2d');
  const cursor = $('cursor');
  const keys = $('keys');
  const statusLine = $('status');
  const failure = $('failure');
  const after = $('after');
  const editor = $('dat1');
  const catalogueSection = $('catalogue');
  const catalogueNote = $('catalogue-note');

  const workingFolder = '/orma';
  const shippedCatalogue = '/usr/share/orma/DAT1';
  const storageKey = 'orma.DAT1';
  // The graphics screen is the larger one: the zoom is chosen for it, so it never changes.
  const screenWidth = 640;
  const tallestScreen = 480;
  const cell = { width: 8, height: 16, cursorTop: 13, cursorHeight: 2 };
  const byte = { enter: 13, backspace: 127, ctrlD: 4, ctrlZ: 26 };

  // What the page has done, for its tests and measurements.
  const seen = {
    state: 'loading', reads: 0, keysTaken: 0, paints: 0, echoMs: [], firstScreenMs: null,
    module: null,
  };
  window.orma = seen;

  let program = null;
  let zoom = 1;
  let image = null;
  let cursorAt = null;
  const typed = [];
  let typedAt = null;
  let wakeProgram = null;
  let closeEditor = null;

  function setState(state, text) {
    seen.state = state;
    document.body.dataset.state = state;
    statusLine.textContent = text;
    cursor.style.display = state === 'waiting' || state === 'editing' ? 'block' : 'none';
  }

  // ---- the screen

  // The largest whole zoom, in the display's own pixels, at which the graphics screen fits the
  // window within the page's margins.
  function layout() {
    const ratio = window.devicePixelRatio || 1;
    const box = screenBox.getBoundingClientRect();
    const roomX = (document.documentElement.clientWidth - 2 * (box.left + window.scrollX)) * ratio;
    const roomY = (window.innerHeight - (box.top + window.scrollY)) * ratio;
    zoom = Math.max(1, Math.floor(Math.min(roomX / screenWidth, roomY / tallestScreen)));
    const px = zoom / ratio;
    canvas.style.width = `${canvas.width * px}px`;
    canvas.style.height = `${canvas.height * px}px`;
    screenBox.style.width = `${screenWidth * px}px`;
    screenBox.style.minHeight = `${tallestScreen * px}px`;
    placeCursor();
  }

  function placeCursor() {
    if (!cursorAt) return;
    const px = zoom / (window.devicePixelRatio || 1);
    cursor.style.left = `${(cursorAt.column - 1) * cell.width * px}px`;
    cursor.style.top = `${((cursorAt.row - 1) * cell.height + cell.cursorTop) * px}px`;
    cursor.style.width = `${cell.width * px}px`;
    cursor.style.height = `${cell.cursorHeight * px}px`;
    cursor.style.background = cursorAt.colour;
  }

  // ---- the program's calls (web/page.cpp)

  const page = {
    paint(rgba, width, height, row, column, rgb) {
      if (canvas.width !== width || canvas.height !== height) {
        canvas.width = width;
        canvas.height = height;
        layout();
      }
      if (!image || image.width !== width || image.height !== height) {
        image = context.createImageData(width, height);
      }
      image.data.set(rgba);
      context.putImageData(image, 0, 0);
      cursorAt = { row, column, colour: `rgb(${rgb.join(',')})` };
      placeCursor();
      seen.paints += 1;
      const now = performance.now();
      if (seen.firstScreenMs === null) seen.firstScreenMs = now;
      if (typedAt !== null) {
        seen.echoMs.push(now - typedAt);
        typedAt = null;
      }
    },
    keyByte() {
      if (typed.length === 0) return -1;
      seen.keysTaken += 1;
      return typed.shift();
    },
    keysTyped() {
      if (typed.length > 0) return Promise.resolve();
      return new Promise((resolve) => { wakeProgram = resolve; });
    },
    reading(reads) {
      seen.reads = reads;
      setState('waiting', 'Программа ждёт ввода: число и Enter, на паузе — Enter.');
    },
    editCatalogue() {
      setState('editing', 'Программа ждёт, пока вы правите каталог в редакторе: сохраните его или '
        + 'продолжите без сохранения.');
      catalogueSection.classList.add('waiting');
      $('resume').hidden = false;
      $('save').textContent = 'Сохранить и продолжить';
      editor.focus();
      return new Promise((resolve) => { closeEditor = resolve; });
    },
  };

  // ---- keys, as a terminal sends them: UTF-8 text, CR, DEL, Ctrl-D, Ctrl-Z

  // `when`: the time of the event that typed them, from which the echo is timed.
  function send(bytes, when) {
    if (bytes.length === 0) return;
    typed.push(...bytes);
    if (typedAt === null) typedAt = when ?? performance.now();
    if (wakeProgram) {
      const wake = wakeProgram;
      wakeProgram = null;
      wake();
    }
  }

  const utf8 = new TextEncoder();

  // Enter, Backspace and the end of input by their keys; the keys typed while nothing else has
  // the focus are the program's too (the text that follows goes to the input, focused here).
  function takeKey(event) {
    if (event.isComposing || event.keyCode === 229) return;
    if (event.target !== keys && event.target !== document.body) return;
    const plainCtrl = event.ctrlKey && !event.altKey && !event.metaKey;
    if (event.target !== keys && !plainCtrl) keys.focus({ preventScroll: true });
    // By the key's place, so that Ctrl-D and Ctrl-Z work on a Cyrillic layout too.
    if (plainCtrl && (event.code === 'KeyD' || event.code === 'KeyZ')) {
      send([event.code === 'KeyD' ? byte.ctrlD : byte.ctrlZ], event.timeStamp);
    } else if (event.key === 'Enter') {
      send([byte.enter], event.timeStamp);
    } else if (event.key === 'Backspace') {
      send([byte.backspace], event.timeStamp);
    } else {
      return;
    }
    event.preventDefault();
  }
  document.addEventListener('keydown', takeKey);

  // Typed text from the input's own events: any layout, a phone's keyboard, input methods.
  function takeTyped(event) {
    if (keys.value !== '') {
      send(utf8.encode(keys.value), event.timeStamp);
      keys.value = '';
    }
  }
  keys.addEventListener('input', (event) => {
    if (event.isComposing) return;
    if (event.inputType === 'deleteContentBackward') {
      keys.value = '';
      send([byte.backspace], event.timeStamp);
      return;
    }
    takeTyped(event);
  });
  keys.addEventListener('compositionend', takeTyped);

  // The keys stay with the program unless the editor, a button or a link is being used.
  function keepFocus() {
    const active = document.activeElement;
    if (active && active !== document.body && active !== keys) return;
    if (seen.state === 'editing') return;
    keys.focus({ preventScroll: true });
  }
  keys.addEventListener('blur', () => setTimeout(keepFocus, 0));

  // ---- files of the working folder

  function textFile(name) {
    // The text stays in the program's own memory until the next call.
    return program.UTF8ToString(callWithText('_orma_text_file', name));
  }

  // Calls an export with strings for its arguments, directly (ccall would take the waiting
  // run's state for its own), and gives what it returns.
  function callWithText(exported, ...texts) {
    const pointers = texts.map((text) => {
      const size = program.lengthBytesUTF8(text) + 1;
      const pointer = program._malloc(size);
      program.stringToUTF8(text, pointer, size);
      return pointer;
    });
    try {
      return program[exported](...pointers);
    } finally {
      pointers.forEach((pointer) => program._free(pointer));
    }
  }

  function bytesToBase64(bytes) {
    let text = '';
    for (let i = 0; i < bytes.length; i += 0x8000) {
      text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
    }
    return btoa(text);
  }

  function base64ToBytes(text) {
    const binary = atob(text);
    return Uint8Array.from(binary, (c) => c.charCodeAt(0));
  }

  function storedCatalogue() {
    try {
      const stored = localStorage.getItem(storageKey);
      return stored === null ? null : base64ToBytes(stored);
    } catch {
      return null;
    }
  }

  function storeCatalogue(bytes) {
    try {
      if (bytes === null) localStorage.removeItem(storageKey);
      else localStorage.setItem(storageKey, bytesToBase64(bytes));
      return true;
    } catch {
      return false;
    }
  }

  function showCatalogue(note) {
    editor.value = textFile('DAT1');
    catalogueNote.textContent = note;
  }

  // The editor's work is done: a run waiting for it goes on, and the keys are the program's.
  function finishEditing() {
    catalogueSection.classList.remove('waiting');
    $('resume').hidden = true;
    $('save').textContent = 'Сохранить';
    if (closeEditor) {
      const close = closeEditor;
      closeEditor = null;
      close();
    }
    keys.focus({ preventScroll: true });
  }

  $('save').addEventListener('click', () => {
    const failed = callWithText('_orma_write_text_file', 'DAT1', editor.value) !== 0;
    const kept = !failed && storeCatalogue(program.FS.readFile('DAT1'));
    showCatalogue(failed ? 'Каталог не записан.'
      : kept ? 'Каталог сохранён и будет прочитан программой в следующий раз.'
        : 'Каталог сохранён для этого сеанса; хранилище браузера недоступно.');
    finishEditing();
  });
  $('revert').addEventListener('click', () => {
    showCatalogue('Правка отменена.');
    keys.focus({ preventScroll: true });
  });
  $('resume').addEventListener('click', () => {
    showCatalogue('Каталог не изменён.');
    finishEditing();
  });
  $('shipped').addEventListener('click', () => {
    program.FS.writeFile('DAT1', program.FS.readFile(shippedCatalogue));
    storeCatalogue(null);
    showCatalogue('Восстановлен исходный каталог.');
    keys.focus({ preventScroll: true });
  });

  function download(name, bytes, type) {
    const url = URL.createObjectURL(new Blob([bytes], { type }));
    const link = document.createElement('a');
    link.href = url;
    link.download = name;
    document.body.append(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(url), 10000);
  }
  $('res-cp866').addEventListener('click', () => {
    download('RES', program.FS.readFile('RES'), 'application/octet-stream');
  });
  $('res-utf8').addEventListener('click', () => {
    download('RES-utf8.txt', textFile('RES'), 'text/plain;charset=utf-8');
  });

  // ---- runs

  async function run() {
    typed.length = 0;  // keys typed after the last run belong to none
    after.hidden = true;
    failure.hidden = true;
    $('report').hidden = true;
    setState('running', 'Программа работает.');
    keys.focus({ preventScroll: true });
    const status = await program.ccall('orma_run', 'number', [], [], { async: true });
    if (status === 0) {
      setState('stopped', 'Расчёт закончен, результат — в файле RES (код завершения 0).');
      $('report').hidden = false;
    } else {
      failure.textContent = program.UTF8ToString(program._orma_failure()).replace(/^\r?\n/, '');
      failure.hidden = false;
      setState('failed', 'Программа остановлена ошибкой (код завершения 1).');
    }
    after.hidden = false;
    $('again').focus({ preventScroll: true });
  }
  $('again').addEventListener('click', run);

  document.querySelector('a[href="#manual"]').addEventListener('click', () => {
    $('manual').open = true;
  });
  window.addEventListener('resize', layout);
  screenBox.addEventListener('pointerdown', () => setTimeout(() => keys.focus(), 0));
  layout();

  function start(instance) {
    program = instance;
    seen.module = instance;
    program.FS.mkdir(workingFolder);
    program.FS.chdir(workingFolder);
    const stored = storedCatalogue();
    program.FS.writeFile('DAT1', stored ?? program.FS.readFile(shippedCatalogue));
    showCatalogue(stored ? 'Открыт каталог, сохранённый в этом браузере.' : '');
    run();
  }
  createOrma({ page }).then(start, (error) => {
    setState('failed', `Программу не удалось загрузить: ${error}`);
  });
})();
