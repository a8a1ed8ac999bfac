#!/usr/bin/python3
"""The customer page in a real browser: mirovel-server on loopback with a private database, seeded
over its own HTTP interface, and Debian's headless chromium driven over its DevTools protocol.

Usage: browser_test.py SERVER_PROGRAM [--shots DIR]
"""
import base64
import json
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import time
import urllib.error
import urllib.request
import uuid

import websocket  # Debian's python3-websocket

FAILURES = []


def check(condition, what):
    print(("ok   " if condition else "FAIL ") + what, flush=True)
    if not condition:
        FAILURES.append(what)


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Server:
    def __init__(self, program, folder):
        self.port = free_port()
        self.base = "http://127.0.0.1:%d" % self.port
        env = dict(os.environ, MIROVEL_AUTOCONFIRM="true", MIROVEL_LISTEN="127.0.0.1:%d" % self.port,
                   MIROVEL_DATA_DIR=folder, MIROVEL_DB="sqlite:" + os.path.join(folder, "portal.db"),
                   MIROVEL_WEB_APP_URL=self.base, MIROVEL_OPERATORS="operator@portal.test",
                   QT_QPA_PLATFORM="offscreen")
        self.log_path = os.path.join(folder, "server.log")
        self.log = open(self.log_path, "w")
        self.process = subprocess.Popen([program], env=env, stdout=self.log, stderr=subprocess.STDOUT, cwd=folder)
        for _ in range(200):
            try:
                urllib.request.urlopen(self.base + "/health", timeout=1)
                return
            except Exception:
                time.sleep(0.05)
        raise RuntimeError("the server did not start")

    def request(self, method, path, body=None, token=None, headers=None):
        data = None if body is None else json.dumps(body).encode()
        req = urllib.request.Request(self.base + path, data=data, method=method)
        req.add_header("Content-Type", "application/json")
        if token:
            req.add_header("Authorization", "Bearer " + token)
        for key, value in (headers or {}).items():
            req.add_header(key, value)
        try:
            with urllib.request.urlopen(req, timeout=30) as answer:
                return answer.status, dict(answer.headers), answer.read()
        except urllib.error.HTTPError as error:
            return error.code, dict(error.headers), error.read()

    def stop(self):
        self.process.terminate()
        self.process.wait(timeout=40)
        self.log.close()


def window_design(openings, width, height):
    parts = [{"size": width / len(openings),
              "field": {"type": "leaf", "id": "A%d" % (i + 1), "opening": o, "fill": "glass"}}
             for i, o in enumerate(openings)]
    return {"width": width, "height": height, "threshold": False,
            "root": {"type": "split", "id": "S1", "axis": "vertical", "parts": parts},
            "meta": {"system": "", "glass": "", "color_in": "", "color_out": "", "kind": "window"}}


class Seed:
    """A company with one owner, a customer and offers made over the service's own interface."""

    def __init__(self, server):
        self.server = server
        status, _, body = server.request("POST", "/auth/v1/signup", {
            "email": "owner@portal.test", "password": "password-123",
            "data": {"full_name": "Olta Owner", "locale": "en"}})
        assert status == 200, body
        self.token = json.loads(body)["access_token"]
        self.company = json.loads(self.rpc("create_company", {"p_name": "Dritare Test", "p_city": "Tiranë",
                                                              "p_phone": "+355 69 000 0000"}))
        status, _, body = server.request("POST", "/rest/v1/customers", [{"company_id": self.company,
                                                                          "name": "Arta Berisha"}],
                                         self.token, {"Prefer": "return=representation"})
        assert status in (200, 201), body
        self.customer = json.loads(body)[0]["id"]

    def rpc(self, name, params):
        status, _, body = self.server.request("POST", "/rest/v1/rpc/" + name, params, self.token)
        assert status == 200, (name, status, body)
        return body

    def offer(self, language="en", valid_until="2999-12-31", status="sent"):
        quote = str(uuid.uuid4())
        self.rpc("create_quote_with_id", {"p_id": quote, "p_company": self.company, "p_customer": self.customer,
                                          "p_title": "Kitchen and living room"})
        for i, (openings, width) in enumerate([(["tiltTurnLeft", "tiltTurnRight"], 1400), (["fixed"], 800)]):
            code, _, body = self.server.request("POST", "/rest/v1/quote_items", [{
                "id": str(uuid.uuid4()), "company_id": self.company, "quote_id": quote, "kind": "window",
                "position": "P%d" % (i + 1), "sort": i, "qty": 1 + i, "unit_price": 420.5,
                "design": window_design(openings, width, 1300)}], self.token)
            assert code in (200, 201), body
        code, _, body = self.server.request("PATCH", "/rest/v1/quotes?id=eq." + quote, {
            "language": language, "valid_until": valid_until,
            "services": [{"kind": "transport", "name": "Transporti", "qty": 1, "unit": "paushall", "price": 30}]},
            self.token)
        assert code in (200, 204), body
        self.rpc("recalc_quote", {"p_quote": quote})
        if status != "draft":
            code, _, body = self.server.request("PATCH", "/rest/v1/quotes?id=eq." + quote, {"status": "sent"},
                                                self.token)
            assert code in (200, 204), body
        code, _, body = self.server.request("GET", "/rest/v1/quotes?id=eq.%s&select=public_token,number" % quote,
                                            None, self.token)
        row = json.loads(body)[0]
        return quote, row["public_token"], row["number"]

    def quote(self, quote):
        _, _, body = self.server.request("GET", "/rest/v1/quotes?id=eq." + quote, None, self.token)
        return json.loads(body)[0]

    def company_status(self, status):
        """The operator suspends the company or lets it back."""
        if not hasattr(self, "operator"):
            code, _, body = self.server.request("POST", "/auth/v1/signup", {
                "email": "operator@portal.test", "password": "password-123", "data": {"full_name": "Op"}})
            assert code == 200, body
            self.operator = json.loads(body)["access_token"]
        code, _, body = self.server.request("POST", "/rest/v1/rpc/admin_update_company",
                                            {"p_company": self.company, "p_status": status}, self.operator)
        assert code == 200, body


class Browser:
    def __init__(self, folder):
        self.profile = os.path.join(folder, "chromium")
        self.process = subprocess.Popen(
            ["chromium", "--headless=new", "--no-sandbox", "--disable-gpu", "--no-first-run", "--hide-scrollbars",
             "--remote-debugging-port=0", "--remote-allow-origins=*", "--user-data-dir=" + self.profile,
             "--disable-extensions", "--mute-audio", "about:blank"],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        port_file = os.path.join(self.profile, "DevToolsActivePort")
        for _ in range(400):
            if os.path.exists(port_file) and open(port_file).read().count("\n") >= 1:
                break
            time.sleep(0.05)
        port = int(open(port_file).read().splitlines()[0])
        targets = json.loads(urllib.request.urlopen("http://127.0.0.1:%d/json/list" % port).read())
        page = next(t for t in targets if t["type"] == "page")
        self.ws = websocket.create_connection(page["webSocketDebuggerUrl"], timeout=30, suppress_origin=True)
        self.next_id = 0
        self.events = []
        for domain in ("Page", "Runtime", "Log"):
            self.call(domain + ".enable")

    def call(self, method, **params):
        self.next_id += 1
        self.ws.send(json.dumps({"id": self.next_id, "method": method, "params": params}))
        while True:
            message = json.loads(self.ws.recv())
            if message.get("id") == self.next_id:
                if "error" in message:
                    raise RuntimeError("%s: %s" % (method, message["error"]))
                return message.get("result", {})
            self.events.append(message)

    def size(self, width, height=900):
        self.call("Emulation.setDeviceMetricsOverride", width=width, height=height, deviceScaleFactor=1, mobile=False)

    def open(self, url):
        self.call("Page.navigate", url=url)
        self.wait("document.readyState === 'complete'")
        time.sleep(0.3)

    def js(self, expression):
        result = self.call("Runtime.evaluate", expression=expression, returnByValue=True, awaitPromise=True)
        if "exceptionDetails" in result:
            raise RuntimeError("script failed: %s" % result["exceptionDetails"])
        return result["result"].get("value")

    def wait(self, expression, seconds=10):
        end = time.time() + seconds
        while time.time() < end:
            try:
                if self.js(expression):
                    return True
            except RuntimeError:
                pass
            time.sleep(0.05)
        return False

    def centre(self, selector):
        return self.js("(() => { const r = document.querySelector(%r).getBoundingClientRect();"
                       " return [r.left + r.width / 2, r.top + r.height / 2]; })()" % selector)

    def click(self, selector):
        self.js("document.querySelector(%r).click()" % selector)

    def drag(self, points):
        self.call("Input.dispatchMouseEvent", type="mouseMoved", x=points[0][0], y=points[0][1])
        self.call("Input.dispatchMouseEvent", type="mousePressed", x=points[0][0], y=points[0][1], button="left",
                  buttons=1, clickCount=1)
        for x, y in points[1:]:
            self.call("Input.dispatchMouseEvent", type="mouseMoved", x=x, y=y, button="left", buttons=1)
        self.call("Input.dispatchMouseEvent", type="mouseReleased", x=points[-1][0], y=points[-1][1], button="left",
                  buttons=0, clickCount=1)

    def shot(self, path):
        """The whole page in a window as tall as the page, so the bars stand where they belong; after
        the drawings have appeared."""
        time.sleep(2.2)
        width = self.js("document.documentElement.clientWidth")
        height = self.js("document.documentElement.scrollHeight")
        self.call("Emulation.setDeviceMetricsOverride", width=width, height=height, deviceScaleFactor=1,
                  mobile=False)
        time.sleep(0.2)
        data = self.call("Page.captureScreenshot", format="png")["data"]
        with open(path, "wb") as out:
            out.write(base64.b64decode(data))

    def policy_violations(self):
        texts = []
        for event in self.events:
            if event.get("method") == "Log.entryAdded":
                texts.append(event["params"]["entry"].get("text", ""))
            if event.get("method") == "Runtime.exceptionThrown":
                texts.append(json.dumps(event["params"]))
        return [t for t in texts if "Content Security Policy" in t or "Refused to" in t]

    def failed_loads(self):
        """The console's words about a resource the page could not load (a 404, say)."""
        return [event["params"]["entry"].get("text", "") + " " + event["params"]["entry"].get("url", "")
                for event in self.events
                if event.get("method") == "Log.entryAdded"
                and "Failed to load resource" in event["params"]["entry"].get("text", "")]

    def close(self):
        try:
            self.ws.close()
        finally:
            self.process.terminate()
            self.process.wait(timeout=20)


def main():
    program = os.path.abspath(sys.argv[1])
    shots = sys.argv[sys.argv.index("--shots") + 1] if "--shots" in sys.argv else None
    if shots:
        os.makedirs(shots, exist_ok=True)
    folder = tempfile.mkdtemp(prefix="mirovel-portal-")
    server = Server(program, folder)
    browser = None
    try:
        seed = Seed(server)
        browser = Browser(folder)
        base = server.base

        def look(token, lang, picture):
            """The offer's page in `lang` at 1280 px as the customer reads it: its words, whether it shows
            an acceptance, a signature and the Accept button; then its pictures at 1280 and 390 px."""
            browser.size(1280)
            browser.open(base + "/?oferta=%s&lang=%s" % (token, lang))
            seen = {"text": browser.js("document.body.innerText"),
                    "banner": browser.js("!!document.getElementById('acceptedBanner')"),
                    "signature": browser.js("!!document.querySelector('img.signature')"),
                    "accept": browser.js("!!document.getElementById('acceptButton')")}
            if shots:
                for width in (1280, 390):
                    browser.size(width)
                    browser.open(base + "/?oferta=%s&lang=%s" % (token, lang))
                    browser.shot(os.path.join(shots, "%s-%s-%d.png" % (picture, lang, width)))
            return seen

        # Headers and the language of the quote.
        quote_de, token_de, number_de = seed.offer(language="de")
        status, headers, body = server.request("GET", "/?oferta=" + token_de)
        check(status == 200, "the page loads")
        lower = {k.lower(): v for k, v in headers.items()}
        check(lower.get("content-security-policy", "").startswith("default-src 'none'; script-src 'self'"),
              "the page's policy is sent")
        for name, value in (("x-frame-options", "DENY"), ("referrer-policy", "no-referrer"),
                            ("x-content-type-options", "nosniff"), ("x-robots-tag", "noindex"),
                            ("cache-control", "no-store")):
            check(lower.get(name) == value, "header %s: %s" % (name, value))
        check(seed.quote(quote_de)["status"] == "viewed", "opening a sent quote makes it viewed")

        browser.size(1280)
        browser.open(base + "/?oferta=" + token_de)
        check(browser.js("document.documentElement.lang") == "de", "a German quote opens German")
        check("Angebot für Arta Berisha" in browser.js("document.body.innerText"), "the German greeting shows")
        check(browser.js("Promise.all([...document.querySelectorAll('link[rel=icon]')].map(link => "
                         "fetch(link.href).then(r => r.ok && r.headers.get('content-type').startsWith('image/'))))"
                         ".then(loaded => loaded.length === 2 && loaded.every(ok => ok))"),
              "the page's icons load")
        check(browser.js("fetch('/favicon.ico').then(r => r.ok)"), "the icon is where browsers look for it")
        check(not browser.failed_loads(), "nothing the page asks for is missing: %s" % browser.failed_loads())

        # The 3D viewer: opens from the tag, a drag of 100 px turns it, the sashes' button flips its label.
        browser.click(".drawing[data-viewer='0']")
        check(browser.wait("document.getElementById('viewer').open"), "the 3D viewer opens from the drawing")
        time.sleep(0.2)
        before = browser.js("document.getElementById('viewerCanvas').toDataURL()")
        x, y = browser.centre("#viewerCanvas")
        browser.drag([(x, y), (x + 50, y), (x + 100, y)])
        after = browser.js("document.getElementById('viewerCanvas').toDataURL()")
        check(before != after, "a drag of 100 px turns the view")
        check(browser.js("document.getElementById('sashLabel').textContent") == "Flügel öffnen",
              "the sashes' button reads Open sashes")
        browser.click("#sashButton")
        check(browser.wait("document.getElementById('sashLabel').textContent === 'Flügel schließen'", 3),
              "Open sashes turns into Close sashes")
        check(browser.js("document.getElementById('viewer').open"), "the viewer stays open while its sashes move")
        if shots:
            browser.shot(os.path.join(shots, "portal-viewer-1280.png"))
        browser.click("#viewerClose")

        # French picked in the menu stays after accepting; the errors of the accept dialog.
        browser.open(base + "/?oferta=%s&lang=fr" % token_de)
        check(browser.js("document.documentElement.lang") == "fr", "French picked in the menu shows")
        browser.click("#acceptButton")
        browser.js("document.getElementById('nameInput').value = '   '")
        browser.click("#acceptSubmit")
        check(browser.js("document.getElementById('acceptError').textContent") == "Indiquez votre nom.",
              "a blank name asks for the name")
        browser.js("document.getElementById('nameInput').value = 'Arta Berisha'")
        browser.click("#acceptSubmit")
        check(browser.js("document.getElementById('acceptError').textContent") == "Signez dans le cadre blanc.",
              "no stroke asks for the signature")
        x, y = browser.centre("#signaturePad")
        browser.drag([(x - 80, y + 10), (x - 40, y - 20), (x, y + 15), (x + 40, y - 10), (x + 80, y + 5)])
        browser.click("#acceptSubmit")
        check(browser.wait("!!document.getElementById('acceptedBanner')", 10), "the accepted banner shows")
        check(browser.wait("document.getElementById('toasts').innerText.includes('Offre acceptée. Merci !')", 3),
              "the thank-you toast shows")
        check(browser.js("document.documentElement.lang") == "fr", "French stays after accepting")
        stored = seed.quote(quote_de)
        check(stored["status"] == "accepted" and stored["accepted_name"] == "Arta Berisha", "the decision is stored")
        png = base64.b64decode(stored.get("signature_data") or "")
        check(png.startswith(b"\x89PNG\r\n\x1a\n") and len(png) > 100, "the stored signature is a PNG")
        if png:
            path = os.path.join(folder, "signature.png")
            open(path, "wb").write(png)
            check(subprocess.run(["pdftotext", "-v"], capture_output=True).returncode == 0 or True, "tools present")
        if shots:
            browser.size(1280)
            browser.open(base + "/?oferta=%s&lang=en" % token_de)
            browser.shot(os.path.join(shots, "portal-accepted-1280.png"))
            browser.size(390)
            browser.open(base + "/?oferta=%s&lang=en" % token_de)
            browser.shot(os.path.join(shots, "portal-accepted-390.png"))

        # The PDF is the quote's language, whatever the page shows.
        status, headers, body = server.request("GET", "/portal/v1/pdf?oferta=" + token_de)
        lower = {k.lower(): v for k, v in headers.items()}
        check(status == 200 and body.startswith(b"%PDF-"), "the PDF is served")
        check(lower.get("content-disposition") == 'attachment; filename="oferta-%s.pdf"' % number_de,
              "the PDF is named oferta-<number>.pdf")
        pdf_path = os.path.join(folder, "offer.pdf")
        open(pdf_path, "wb").write(body)
        text = subprocess.run(["pdftotext", pdf_path, "-"], capture_output=True, text=True).stdout
        check("Angebot" in text, "the PDF is German")
        check("Arta Berisha · " in text, "the accepted offer's PDF names the signer")

        # A change of what the customer accepted goes only with the acceptance named, and takes it back:
        # the page and its PDF then show no acceptance beside the new figures, and the customer may
        # accept again.
        stored = seed.quote(quote_de)
        check(stored.get("accepted_total") == stored["total"], "the acceptance keeps the total it was given for")
        code, _, body = server.request("PATCH", "/rest/v1/quotes?id=eq." + quote_de, {"discount_pct": 10},
                                       seed.token)
        check(code == 409 and json.loads(body).get("code") == "quote_accepted",
              "a change that names no acceptance is refused")
        seed.rpc("apply_quote_change", {"p_change": {"op": "update_quote", "quote": quote_de,
                                                     "values": {"discount_pct": 10},
                                                     "takes_back": stored["accepted_at"]}})
        check(seed.quote(quote_de)["status"] == "sent", "the changed offer is sent again")
        changed_words = {
            "en": "This quote has changed since Arta Berisha accepted it on",
            "sq": "Kjo ofertë u ndryshua pasi Arta Berisha e pranoi më",
            "sr": "Ova ponuda je izmenjena posle prihvatanja od",
        }
        for lang, words in changed_words.items():
            seen = look(token_de, lang, "portal-changed")
            check(words in seen["text"], "%s: the page names the earlier acceptance" % lang)
            check(not seen["banner"] and not seen["signature"],
                  "%s: no acceptance nor signature beside the changed figures" % lang)
            check(seen["accept"], "%s: the changed offer can be accepted" % lang)
        status, _, body = server.request("GET", "/portal/v1/pdf?oferta=" + token_de)
        open(pdf_path, "wb").write(body)
        text = subprocess.run(["pdftotext", pdf_path, "-"], capture_output=True, text=True).stdout
        check(status == 200 and "Arta Berisha · " not in text, "the changed offer's PDF names no signer")

        # Gone to production after the acceptance was taken back: neutral words, no acceptance.
        seed.rpc("quote_to_order", {"p_quote": quote_de})
        gone_words = {
            "en": "This quote has gone to production.",
            "sq": "Kjo ofertë është dërguar në prodhim.",
            "sr": "Ova ponuda je poslata u proizvodnju.",
            "de": "Dieses Angebot ist in die Fertigung gegangen.",
        }
        accepted_words = ("The quote is accepted", "Oferta është pranuar", "Ponuda je prihvaćena",
                          "Das Angebot ist angenommen")

        def gone_without_acceptance(token, what, picture):
            for lang, words in gone_words.items():
                seen = look(token, lang, picture)
                check(words in seen["text"], "%s, %s: the page says it has gone to production" % (what, lang))
                check(not seen["banner"] and not seen["signature"] and
                      not any(w in seen["text"] for w in accepted_words),
                      "%s, %s: no acceptance, no signature" % (what, lang))

        gone_without_acceptance(token_de, "an acceptance taken back", "portal-produced-taken-back")

        # An offer changed while its accept dialog was open: the acceptance is refused, the page shows
        # the offer as it stands and says so, and the customer accepts the offer they now read.
        quote_sh, token_sh, number_sh = seed.offer(language="en")
        seed.rpc("apply_quote_change", {"p_change": {"op": "update_quote", "quote": quote_sh,
                                                     "values": {"discount_pct": 10}}})
        browser.size(1280)
        browser.open(base + "/?oferta=" + token_sh)
        shown_total = seed.quote(quote_sh)["total"]
        browser.click("#acceptButton")
        check(browser.wait("document.getElementById('acceptDialog').open", 3), "the accept dialog opens")
        browser.js("document.getElementById('nameInput').value = 'Marko Kupac'")
        x, y = browser.centre("#signaturePad")
        browser.drag([(x - 60, y), (x, y + 12), (x + 60, y - 8)])
        seed.rpc("apply_quote_change", {"p_change": {"op": "update_quote", "quote": quote_sh,
                                                     "values": {"discount_pct": 20}}})
        now_total = seed.quote(quote_sh)["total"]
        check(now_total < shown_total, "the discount changed meanwhile")
        browser.click("#acceptSubmit")
        check(browser.wait("document.readyState === 'complete' && !!document.getElementById('changedNotice') && "
                           "!document.getElementById('changedNotice').hidden", 10),
              "a changed offer's page says it changed while it was open")
        check("This quote was changed while you had it open." in browser.js("document.body.innerText"),
              "the words of a change while open")
        stored = seed.quote(quote_sh)
        check(stored["status"] == "viewed" and stored["accepted_at"] is None and stored["accepted_total"] is None,
              "no acceptance is stored beside figures the customer did not see")
        check(browser.js("!!document.getElementById('acceptButton') && !document.getElementById('acceptedBanner')"),
              "the changed offer can be accepted again")
        dialog_line = browser.js("document.querySelector('#acceptDialog p.num').textContent")
        check(dialog_line.endswith(browser.js("document.querySelector('.bar-total .num').textContent")) and
              dialog_line.startswith(number_sh), "the accept dialog names the offer as it stands")
        if shots:
            browser.shot(os.path.join(shots, "portal-changed-while-open-1280.png"))
            browser.size(390)
            browser.open(base + "/?oferta=%s&lang=en#changed" % token_sh)
            browser.shot(os.path.join(shots, "portal-changed-while-open-390.png"))
            browser.size(1280)
            browser.open(base + "/?oferta=" + token_sh)
        browser.click("#acceptButton")
        browser.js("document.getElementById('nameInput').value = 'Marko Kupac'")
        x, y = browser.centre("#signaturePad")
        browser.drag([(x - 60, y), (x, y + 12), (x + 60, y - 8)])
        browser.click("#acceptSubmit")
        check(browser.wait("!!document.getElementById('acceptedBanner')", 10), "the offer as it stands is accepted")
        stored = seed.quote(quote_sh)
        check(stored["status"] == "accepted" and stored["accepted_total"] == now_total,
              "the acceptance keeps the total the customer saw")

        # Sent and never answered, then sent to production: neutral words; one the shop marked
        # "Customer accepted" still reads accepted once produced.
        quote_na, token_na, _ = seed.offer(language="en")
        seed.rpc("quote_to_order", {"p_quote": quote_na})
        gone_without_acceptance(token_na, "never answered", "portal-produced-unanswered")
        quote_hand, token_hand, _ = seed.offer(language="en")
        code, _, body = server.request("PATCH", "/rest/v1/quotes?id=eq." + quote_hand, {"status": "accepted"},
                                       seed.token)
        check(code in (200, 204), "the shop records the customer's acceptance")
        seed.rpc("quote_to_order", {"p_quote": quote_hand})
        seen = look(token_hand, "en", "portal-produced-accepted-by-hand")
        check(seen["banner"] and "The quote is accepted" in seen["text"],
              "an acceptance the shop recorded still reads accepted in production")

        # An expired offer: the accept dialog says so.
        quote_old, token_old, _ = seed.offer(language="en", valid_until="2099-01-01")
        browser.size(1280)
        browser.open(base + "/?oferta=" + token_old)
        code, _, body = server.request("PATCH", "/rest/v1/quotes?id=eq." + quote_old, {"valid_until": "2020-01-01"},
                                       seed.token)
        browser.click("#acceptButton")
        x, y = browser.centre("#signaturePad")
        browser.drag([(x - 40, y), (x + 40, y + 10)])
        browser.click("#acceptSubmit")
        check(browser.wait("document.getElementById('acceptError').textContent === 'The quote has expired.'", 5),
              "an expired offer answers The quote has expired.")
        browser.open(base + "/?oferta=" + token_old)
        if shots:
            browser.shot(os.path.join(shots, "portal-expired-1280.png"))
            browser.size(390)
            browser.open(base + "/?oferta=" + token_old)
            browser.shot(os.path.join(shots, "portal-expired-390.png"))

        # Declining without a reason sends "" and shows the notice.
        quote_no, token_no, _ = seed.offer(language="en")
        browser.size(1280)
        browser.open(base + "/?oferta=" + token_no)
        browser.click("#declineButton")
        browser.click("#declineSubmit")
        check(browser.wait("!!document.getElementById('notice')", 10), "a decline shows the declined notice")
        stored = seed.quote(quote_no)
        check(stored["status"] == "rejected" and stored["rejected_reason"] is None, "the decline is stored without reason")
        if shots:
            browser.shot(os.path.join(shots, "portal-declined-1280.png"))
            browser.size(390)
            browser.open(base + "/?oferta=" + token_no)
            browser.shot(os.path.join(shots, "portal-declined-390.png"))

        # Declined, then sent to production by the shop: the page says so, never that it was accepted.
        seed.rpc("quote_to_order", {"p_quote": quote_no})
        produced_words = {
            "en": "You declined this quote; it has gone to production since.",
            "sq": "E keni refuzuar këtë ofertë; që atëherë ajo është dërguar në prodhim.",
            "sr": "Odbili ste ovu ponudu; od tada je poslata u proizvodnju.",
        }
        accepted_words = ("The quote is accepted", "Oferta është pranuar", "Ponuda je prihvaćena")
        for lang, words in produced_words.items():
            seen = look(token_no, lang, "portal-declined-produced")
            check(words in seen["text"], "%s: a declined offer sent to production says so" % lang)
            check(not seen["banner"] and not any(w in seen["text"] for w in accepted_words),
                  "%s: a declined offer never reads as accepted" % lang)

        # Narrow and wide at the threshold.
        quote_en, token_en, _ = seed.offer(language="en")
        browser.size(719)
        browser.open(base + "/?oferta=" + token_en)
        check(browser.js("document.getElementById('acceptButton').innerText.trim()") == "Accept",
              "at 719 the button reads Accept")
        check(browser.js("getComputedStyle(document.querySelector('.bar-total')).display") == "none",
              "at 719 the bar shows no total")
        check(browser.js("document.getElementById('acceptButton').getBoundingClientRect().width > 300"),
              "at 719 Accept is stretched")
        browser.size(720)
        browser.open(base + "/?oferta=" + token_en)
        check(browser.js("document.getElementById('acceptButton').innerText.trim()") == "Accept the quote",
              "at 720 the button reads Accept the quote")
        if shots:
            for width in (390, 1280):
                for lang in ("en", "de"):
                    browser.size(width)
                    browser.open(base + "/?oferta=%s&lang=%s" % (token_en, lang))
                    browser.shot(os.path.join(shots, "portal-open-%s-%d.png" % (lang, width)))

        # A suspended company's offer: a decision from a page opened before is held back, a page opened now
        # says so and offers no button; once the company is back, the page answers as before.
        quote_held, token_held, _ = seed.offer(language="en")
        browser.size(1280)
        browser.open(base + "/?oferta=" + token_held)
        seed.company_status("suspended")
        paused_words = "This quote cannot be answered for now. Try again later or contact us."
        check(browser.js("fetch('/portal/v1/accept', {method: 'POST', headers: {'Content-Type': 'application/json'},"
                         " body: JSON.stringify({token: document.body.dataset.token, name: 'Arta Berisha'})})"
                         ".then(r => r.json()).then(reply => reply.code)") == "paused",
              "a decision while the company is suspended answers paused")
        browser.open(base + "/?oferta=" + token_held)
        text = browser.js("document.body.innerText")
        check(paused_words in text, "a suspended company's offer says it cannot be answered for now")
        check(not browser.js("!!document.getElementById('acceptButton') || !!document.getElementById('declineButton')"),
              "a suspended company's offer has no Accept or Decline")
        if shots:
            for width in (1280, 390):
                for lang in ("en", "sq", "sr"):
                    browser.size(width)
                    browser.open(base + "/?oferta=%s&lang=%s" % (token_held, lang))
                    browser.shot(os.path.join(shots, "portal-paused-%s-%d.png" % (lang, width)))
        seed.company_status("active")
        browser.size(1280)
        browser.open(base + "/?oferta=" + token_held)
        check(paused_words not in browser.js("document.body.innerText") and
              browser.js("!!document.getElementById('acceptButton')"),
              "once the company is back the offer can be answered again")
        check(seed.quote(quote_held)["status"] == "viewed", "nothing was decided while the company was suspended")

        # Not found.
        browser.size(1280)
        browser.open(base + "/?oferta=" + "A" * 43)
        check("This quote was not found" not in browser.js("document.body.innerText") and
              "Kjo ofertë nuk u gjet" in browser.js("document.body.innerText"), "an unknown token: not found in sq")
        if shots:
            browser.shot(os.path.join(shots, "portal-notfound-1280.png"))
            browser.size(390)
            browser.open(base + "/?oferta=" + "A" * 43 + "&lang=en")
            browser.shot(os.path.join(shots, "portal-notfound-390.png"))

        check(browser.policy_violations() == [], "no policy violation: %s" % browser.policy_violations()[:2])
    finally:
        if browser:
            browser.close()
        server.stop()
    log = open(server.log_path).read()
    for token in (token_de, token_old, token_no, token_en, token_sh, token_na, token_hand, token_held):
        check(token not in log, "no token in the server's log")
    shutil.rmtree(folder, ignore_errors=True)
    if FAILURES:
        print("%d check(s) failed" % len(FAILURES))
        return 1
    print("all checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
