// Installs the page's service worker (sw.js), which keeps the game for play
// offline. Loaded after the page's Module is set up and before the game's
// script, so that it hears when the game has loaded every file it needs and
// starts.
//
// On every start the page reads the build named by the server's sw.js and
// registers the worker under that name (sw.js?BUILD). A new name installs a
// new worker beside the one in use, which takes over once this page holds all
// of its own files; the next load is the new build, whole. The page looks for
// itself because Chromium's own update check (registration.update()) does not
// run while a page draws frame after frame. Browsers give service workers only
// to secure pages (HTTPS, or this machine): elsewhere, such as over the local
// network, the page simply plays online.
(function () {
  'use strict';
  if (!('serviceWorker' in navigator) || !window.isSecureContext) return;

  var loaded = false; // the game has every file it needs
  var waiting = null; // a new build, installed, waiting for its turn
  function takeOver() {
    if (!loaded || !waiting) return;
    waiting.postMessage('rally-take-over');
    waiting = null;
  }
  function watch(worker) {
    if (!worker) return;
    var check = function () {
      // A worker installed while another controls the page waits for its turn.
      if (worker.state === 'installed' && navigator.serviceWorker.controller) {
        waiting = worker;
        takeOver();
      } else if (worker.state === 'redundant') {
        console.warn("rally: the server's build was not taken (a file did not match)");
      }
    };
    worker.addEventListener('statechange', check);
    check();
  }

  var M = window.Module || (window.Module = {});
  var before = M.onRuntimeInitialized;
  M.onRuntimeInitialized = function () {
    if (before) before.apply(this, arguments);
    loaded = true;
    takeOver();
    // A second after the start, not before: the worker fetches the whole
    // site again, which would hold back the first frame.
    setTimeout(lookForBuild, 1000);
  };

  function newest(reg) {
    var w = reg && (reg.installing || reg.waiting || reg.active);
    return w ? w.scriptURL : '';
  }

  function lookForBuild() {
    var kept = navigator.serviceWorker.getRegistration().then(function (reg) {
      if (reg) {
        watch(reg.waiting);
        watch(reg.installing);
      }
      return reg;
    });
    var served = fetch('sw.js', { cache: 'no-store' })
      .then(function (res) {
        if (!res.ok) throw new Error('sw.js: HTTP ' + res.status);
        return res.text();
      })
      .then(function (text) {
        var m = /const BUILD = "([0-9a-f]+)";/.exec(text);
        if (!m) throw new Error('sw.js names no build');
        return m[1];
      });
    Promise.all([kept, served])
      .then(function (r) {
        var url = new URL('sw.js?' + r[1], location.href).href;
        if (newest(r[0]) === url) return;
        return navigator.serviceWorker.register(url).then(function (reg) {
          watch(reg.installing);
        });
      })
      .catch(function (e) {
        // Offline, or a server without the worker: the kept build plays.
        if (navigator.onLine) console.warn('rally: no new build', e);
      });
  }
})();
